/*
 * Finds the compiled terminfo entry for a terminal name and takes two facts from it: its number of
 * colours and whether it can address the cursor. terminal_abilities drives the rest: it asks
 * terminfo_directories for the search order, terminfo_read tries the paths of each directory in
 * turn, and terminfo_parse decides whether the bytes of a file are a whole entry. A file that
 * cannot be opened or parsed does not end the search, but the first one that parses does, whatever
 * it says about the terminal.
 */
#include "hosts/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

// The two formats' first short.
constexpr int magic_16bit = 0432;
// Both are octal: 01036 is 542, stored as the bytes 1E 02.
constexpr int magic_32bit = 01036;
// Places in the entry's tables.
constexpr int max_colors_index = 13;
// Counted from zero, so a table must hold more than this many items to have the one wanted.
constexpr int cursor_address_index = 10;
// No entry of a real terminal comes near this; a larger file is read this far.
constexpr size_t entry_limit = 65536;
// The longest term that terminfo_read will look up.
constexpr size_t name_limit = 255;

// Little-endian whatever the machine. The cast to int16_t brings back the sign: FF FF is -1, which
// the callers rely on to see absent values.
int short_at(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// The bytes are widened to uint32_t before the shift, because a high byte of 0x80 or more would
// not fit a signed int when shifted by 24.
long long int_at(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24));
}

// The buffer is static and shared by all calls, so two must not run at the same time.
bool read_entry(const std::string& path, TerminalAbilities* out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    static uint8_t entry[entry_limit];
    size_t size = 0;
    // One read may return less than was asked for. End of file and an error both end the loop, and
    // terminfo_parse then refuses what is too short.
    while (size < entry_limit) {
        ssize_t n = read(fd, entry + size, entry_limit - size);
        if (n <= 0) break;
        size += size_t(n);
    }
    close(fd);
    return terminfo_parse(entry, size, out);
}

// TERM as a message shows it: printable characters only, not too many.
std::string shown_name(const char* term) {
    // Spaces, control characters and bytes above ASCII become '?', whether char is signed or not,
    // so a name from the environment cannot send escapes through the message.
    std::string name;
    for (const char* c = term; *c != 0 && name.size() < 64; ++c)
        name += (*c > ' ' && *c < 0x7F) ? *c : '?';
    return name;
}

}  // namespace

// *out is written only on success.
bool terminfo_parse(const uint8_t* data, size_t size, TerminalAbilities* out) {
    if (size < 12) return false;
    int magic = short_at(data);
    if (magic != magic_16bit && magic != magic_32bit) return false;
    int names = short_at(data + 2), bools = short_at(data + 4), numbers = short_at(data + 6),
        strings = short_at(data + 8), table = short_at(data + 10);
    // Checked before the conversions to size_t, where a negative count would become a huge one.
    if (names < 0 || bools < 0 || numbers < 0 || strings < 0 || table < 0) return false;
    size_t number_size = magic == magic_32bit ? 4 : 2;
    // With 30 bytes of names and 3 booleans this is 45, padded to 46; 14 short numbers put the
    // string offsets at 74, and 11 of those put the table at 96.
    size_t at = 12 + size_t(names) + size_t(bools);
    at += at & 1;  // the numbers start on an even byte
    size_t number_at = at;
    size_t string_at = number_at + size_t(numbers) * number_size;
    size_t table_at = string_at + size_t(strings) * 2;
    // The table comes last, so this one check also covers the reads of numbers and offsets below.
    // Bytes after the table are ignored.
    if (table_at + size_t(table) > size) return false;

    TerminalAbilities found;
    if (numbers > max_colors_index) {
        const uint8_t* p = data + number_at + size_t(max_colors_index) * number_size;
        long long colours = number_size == 4 ? int_at(p) : short_at(p);
        // Negative: absent or cancelled.
        if (colours > 0) found.colours = colours > 0x7FFFFFFF ? 0x7FFFFFFF : int(colours);
    }
    if (strings > cursor_address_index) {
        int offset = short_at(data + string_at + size_t(cursor_address_index) * 2);
        // Negative: absent or cancelled; an offset must lie in the table.
        found.moves_cursor = offset >= 0 && offset < table && data[table_at + size_t(offset)] != 0;
    }
    *out = found;
    return true;
}

std::vector<std::string> terminfo_directories() {
    static const char* const system_dirs[] = {"/etc/terminfo", "/lib/terminfo",
                                              "/usr/share/terminfo"};
    std::vector<std::string> dirs;
    const char* terminfo = std::getenv("TERMINFO");
    if (terminfo != nullptr && terminfo[0] != 0) dirs.push_back(terminfo);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) dirs.push_back(std::string(home) + "/.terminfo");
    // The system's directories go in once: at the first empty part of TERMINFO_DIRS, or at the end
    // if there is none. "a::b" gives a, the system's three, b; "a:b" gives a, b, then the
    // system's.
    bool system_listed = false;
    if (const char* list = std::getenv("TERMINFO_DIRS")) {
        std::string all = list;
        size_t start = 0;
        for (;;) {
            size_t end = all.find(':', start);
            std::string dir = all.substr(start, end == std::string::npos ? end : end - start);
            if (!dir.empty()) {
                dirs.push_back(dir);
            } else if (!system_listed) {
                dirs.insert(dirs.end(), std::begin(system_dirs), std::end(system_dirs));
                system_listed = true;
            }
            // Tested after the part is handled, so the last part counts too, even an empty one
            // after a trailing colon.
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    if (!system_listed) dirs.insert(dirs.end(), std::begin(system_dirs), std::end(system_dirs));
    return dirs;
}

bool terminfo_read(const char* term, const std::vector<std::string>& dirs, TerminalAbilities* out) {
    if (term == nullptr || term[0] == 0 || term[0] == '.' || std::strchr(term, '/') != nullptr ||
        std::strlen(term) > name_limit)
        return false;
    char hex[3];
    // Through uint8_t, so that a byte above 0x7F gives two digits and not a sign-extended eight.
    std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(term[0])));
    for (const std::string& dir : dirs) {
        if (read_entry(dir + "/" + term[0] + "/" + term, out)) return true;
        if (read_entry(dir + "/" + hex + "/" + term, out)) return true;
    }
    return false;
}

// *why is set only on failure. When the entry is found but lacks cursor addressing, *out is filled
// although the result is false; having no colours is not a failure.
bool terminal_abilities(const char* term, TerminalAbilities* out, std::string* why) {
    if (term == nullptr || term[0] == 0) {
        *why = "TERM is not set, so what the terminal can show is unknown";
        return false;
    }
    if (!terminfo_read(term, terminfo_directories(), out)) {
        *why = "no terminfo entry describes the terminal TERM=" + shown_name(term);
        return false;
    }
    if (!out->moves_cursor) {
        *why = "the terminal TERM=" + shown_name(term) + " cannot move its cursor";
        return false;
    }
    return true;
}

}  // namespace pc
