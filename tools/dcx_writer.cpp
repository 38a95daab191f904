/*
 * Turns one-bit pages into a DCX file, which is a magic number and a table of offsets followed by
 * one complete PCX image per page, and reads such pages from PBM and PNG files. Both directions
 * meet in BitPage, which holds one byte per pixel, nonzero for ink. On the way out encode_dcx
 * checks all the pages first, then builds each from a header and separately packed lines. On the
 * way in read_page_image chooses the reader by the first bytes of the file.
 */
#include "tools/dcx_writer.h"

#include "tools/capture_writer.h"
#include "tools/png_io.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The count has the six low bits of a run byte, below the two set top bits, so 63 is the most it
// can hold.
constexpr int pcx_run_max = 63;
// Xmax and Ymax are 16-bit fields, and the row count Ymax - Ymin + 1 is
// taken as a signed 16-bit number by readers.
constexpr int pcx_size_max = 0x7FFF;

// Overwrites bytes that are already there, low byte first, so the vector must reach past at + 1.
void put16(std::vector<uint8_t>* out, size_t at, int value) {
    (*out)[at] = uint8_t(value & 0xFF);
    (*out)[at + 1] = uint8_t((value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>* out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        (*out)[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
}

}  // namespace

// Rounds up to whole bytes and then to an even number: 17 pixels need 3 bytes and get 4.
int pcx_bytes_per_line(int width) {
    int bytes = (width + 7) / 8;
    return (bytes + 1) & ~1;
}

std::vector<uint8_t> pcx_header(int width, int height) {
    // Fields that are not set below stay 0.
    std::vector<uint8_t> h(pcx_header_size, 0);
    h[0] = 10;   // manufacturer
    h[1] = 5;    // version 3.0
    h[2] = 1;    // run-length encoding
    h[3] = 1;    // bits per pixel
    put16(&h, 4, 0);            // Xmin
    put16(&h, 6, 0);            // Ymin
    put16(&h, 8, width - 1);    // Xmax
    put16(&h, 10, height - 1);  // Ymax
    put16(&h, 12, 200);         // horizontal dots per inch
    put16(&h, 14, 200);         // vertical dots per inch
    // Colour map: entry 0 black, entry 1 white.
    h[16 + 3] = h[16 + 4] = h[16 + 5] = 0xFF;
    h[65] = 1;                  // NPlanes
    put16(&h, 66, pcx_bytes_per_line(width));
    put16(&h, 68, 1);           // palette info: colour / black and white
    return h;
}

// 70 bytes of 0xFF become FF FF for the first 63 and C7 FF for the other 7. A single 0x41 stays as
// it is, while a single 0xC5 becomes C1 C5.
std::vector<uint8_t> pcx_encode_line(const uint8_t* line, int bytes_per_line) {
    std::vector<uint8_t> out;
    int i = 0;
    while (i < bytes_per_line) {
        uint8_t value = line[i];
        int run = 1;
        while (i + run < bytes_per_line && run < pcx_run_max && line[i + run] == value) {
            ++run;
        }
        // A byte with both top bits set would read as a run code, so it is
        // always written as a run, even of one.
        if (run > 1 || value >= 0xC0) {
            out.push_back(uint8_t(0xC0 | run));
        }
        out.push_back(value);
        i += run;
    }
    return out;
}

std::vector<uint8_t> pcx_stored_line(const BitPage& page, int y) {
    // Starts all white, since a set bit is white in the colour map, and clears a bit for each ink
    // pixel. The padding at the right therefore stays white. With a width of 9, ink at x = 8 turns
    // byte 1 into 0x7F.
    std::vector<uint8_t> line(size_t(pcx_bytes_per_line(page.width)), 0xFF);
    const uint8_t* ink = page.ink.data() + size_t(y) * size_t(page.width);
    for (int x = 0; x < page.width; ++x) {
        if (ink[x]) {
            line[size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
        }
    }
    return line;
}

std::vector<uint8_t> pcx_page(const BitPage& page) {
    std::vector<uint8_t> out = pcx_header(page.width, page.height);
    for (int y = 0; y < page.height; ++y) {
        // Each line is packed by itself, so no run crosses from one line into the next.
        std::vector<uint8_t> line = pcx_stored_line(page, y);
        std::vector<uint8_t> packed = pcx_encode_line(line.data(), int(line.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

bool encode_dcx(const std::vector<BitPage>& pages, std::vector<uint8_t>* out, std::string* error) {
    if (pages.empty()) {
        *error = "no pages to write";
        return false;
    }
    if (pages.size() > size_t(dcx_table_entries)) {
        *error = "a DCX file holds at most 1024 pages";
        return false;
    }
    // All pages are checked before *out is touched, so a refused call leaves it as it was.
    for (const BitPage& page : pages) {
        if (page.width < 1 || page.height < 1 || page.width > pcx_size_max ||
            page.height > pcx_size_max) {
            *error = "a page must be 1 to 32767 pixels wide and 1 to 32767 rows high";
            return false;
        }
    }
    // Reserves the magic number and the whole page table as zeros. Entries after the last page
    // stay 0.
    out->assign(size_t(dcx_first_page_offset), 0);
    put32(out, 0, uint32_t(dcx_magic));
    for (size_t k = 0; k < pages.size(); ++k) {
        // The size before the page is appended is the offset at which it will start, so this must
        // come before the insert. The first page gets dcx_first_page_offset.
        put32(out, 4 + 4 * k, uint32_t(out->size()));
        std::vector<uint8_t> pcx = pcx_page(pages[k]);
        out->insert(out->end(), pcx.begin(), pcx.end());
    }
    return true;
}

// Walks through the file with one position, at, which the helpers below move forward. The page is
// filled in along the way, so its contents count only when the result is true.
bool read_pbm(const std::string& path, BitPage* page, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!read_bytes_file(path, &bytes, error)) {
        return false;
    }
    size_t at = 0;
    auto bad = [&](const char* what) {
        *error = path + ": " + what;
        return false;
    };
    // Skips blanks and comments between header fields.
    auto skip_space = [&]() {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                // A comment runs to the end of its line; the line break itself is then skipped as
                // a blank.
                while (at < bytes.size() && bytes[at] != '\n') {
                    ++at;
                }
            } else if (std::isspace(bytes[at])) {
                ++at;
            } else {
                break;
            }
        }
    };
    // Leaves at on the first character after the digits, which the raw format relies on to find
    // its data.
    auto number = [&](long* value) {
        skip_space();
        if (at >= bytes.size() || !std::isdigit(bytes[at])) {
            return false;
        }
        *value = 0;
        while (at < bytes.size() && std::isdigit(bytes[at])) {
            *value = *value * 10 + (bytes[at] - '0');
            // Checked after each digit, so a long string of digits stops here before the value can
            // overflow.
            if (*value > 1000000) {
                return false;
            }
            ++at;
        }
        return true;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '1' && bytes[1] != '4')) {
        return bad("not a PBM image (P1 or P4)");
    }
    bool raw = bytes[1] == '4';
    at = 2;
    long width = 0;
    long height = 0;
    if (!number(&width) || !number(&height) || width < 1 || height < 1) {
        return bad("bad PBM width or height");
    }
    page->width = int(width);
    page->height = int(height);
    page->ink.assign(size_t(width) * size_t(height), 0);
    if (raw) {
        // skip_space must not be used here, because a data byte may happen to look like a blank or
        // a '#'.
        ++at;   // the single blank after the height
        size_t line = size_t((width + 7) / 8);
        // Rows are padded to whole bytes, so 9 pixels take 2. With the size checked here, the
        // loops can read without further tests.
        if (bytes.size() < at + line * size_t(height)) {
            return bad("PBM data is cut short");
        }
        for (long y = 0; y < height; ++y) {
            const uint8_t* row = bytes.data() + at + line * size_t(y);
            for (long x = 0; x < width; ++x) {
                // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1. A set bit means
                // ink, the reverse of the PCX lines written above.
                page->ink[size_t(y * width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            }
        }
        return true;
    }
    for (size_t i = 0; i < page->ink.size(); ++i) {
        // Blanks between the digits are optional, so 101 gives three pixels.
        skip_space();
        if (at >= bytes.size() || (bytes[at] != '0' && bytes[at] != '1')) {
            return bad("PBM data is cut short or holds something other than 0 and 1");
        }
        page->ink[i] = bytes[at] == '1';
        ++at;
    }
    return true;
}

bool read_png_page(const std::string& path, int threshold, BitPage* page, std::string* error) {
    GreyImage grey;
    if (!read_grey_png(path, &grey, error)) {
        return false;
    }
    page->width = grey.width;
    page->height = grey.height;
    page->ink.resize(grey.pixels.size());
    for (size_t i = 0; i < grey.pixels.size(); ++i) {
        // Darker than the threshold is ink: at 128, grey 127 is ink and 128 is paper. At 1 only
        // pure black is ink, and at 256 even white is.
        page->ink[i] = grey.pixels[i] < threshold ? 1 : 0;
    }
    return true;
}

// Goes by the content and not by the file name. The bytes read here serve only to choose the
// reader, which then opens the path again itself.
bool read_page_image(const std::string& path, int threshold, BitPage* page, std::string* error) {
    std::vector<uint8_t> start;
    if (!read_bytes_file(path, &start, error)) {
        return false;
    }
    if (start.size() >= 2 && start[0] == 'P' && (start[1] == '1' || start[1] == '4')) {
        return read_pbm(path, page, error);
    }
    if (start.size() >= 8 && start[0] == 0x89 && start[1] == 'P' && start[2] == 'N' &&
        start[3] == 'G') {
        return read_png_page(path, threshold, page, error);
    }
    *error = path + ": not a PBM (P1, P4) or PNG image";
    return false;
}

bool parse_threshold(const std::string& value, int* threshold, std::string* error) {
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so the end must be the terminator, which
    // refuses 12x. A number too large for long comes back as the largest long and fails the range
    // check.
    if (value.empty() || *end != '\0' || n < 1 || n > 256) {
        *error = "bad value for --threshold: '" + value + "' (1 to 256)";
        return false;
    }
    *threshold = int(n);
    return true;
}
