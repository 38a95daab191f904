// The fault plan of the DOS file services: which operation fails, and how.
#include "pc/dos_faults.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "pc/machine_state.h"

namespace pc {

namespace {

// DOS error codes of the failures a plan makes.
enum : int {
    dos_error_file_not_found = 0x02,
    dos_error_path_not_found = 0x03,
    dos_error_access_denied = 0x05,
    dos_error_invalid_handle = 0x06,
    dos_error_write_fault = 0x1D,
    dos_error_read_fault = 0x1E,
    dos_error_general_failure = 0x1F,
};

// The position of each name is the numeric value of its FaultOp, and parse_entry casts the index
// back to the enum, so the order here must follow the enum's. error_names depends on FaultError in
// the same way.
constexpr const char* op_names[fault_op_count] = {"any",  "create", "open",   "read",  "write",
                                                  "seek", "close",  "delete", "rename"};
constexpr const char* error_names[fault_error_count] = {"device", "missing", "full"};

// Tells the operations that take a file name from those that work on a handle, which decides what
// "missing" means: no such file, or no such handle.
bool name_ops(FaultOp op) {
    return op == FaultOp::create || op == FaultOp::open || op == FaultOp::remove ||
           op == FaultOp::rename;
}

// Expects the kind of the operation that ran, not the kind any of a plan entry. For example, read
// with missing gives 0x06, while open with device passes both tests at the end and gives 0x1F.
int error_code(FaultOp op, FaultError error) {
    switch (error) {
    case FaultError::full: return dos_error_access_denied;
    case FaultError::missing:
        if (op == FaultOp::create) return dos_error_path_not_found;
        return name_ops(op) ? dos_error_file_not_found : dos_error_invalid_handle;
    case FaultError::device: break;
    }
    if (op == FaultOp::read) return dos_error_read_fault;
    if (op == FaultOp::write) return dos_error_write_fault;
    return dos_error_general_failure;
}

bool parse_count(const std::string& text, uint32_t* out) {
    // Nine digits are at most 999999999, which fits 32 bits, so stoul cannot throw here. The digit
    // test also refuses signs and spaces, which stoul alone would accept.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = uint32_t(std::stoul(text));
    return *out > 0;
}

bool parse_entry(const std::string& text, FaultEntry* entry, std::string* error) {
    // The text is cut at its first two colons: "any:5:full" has them at 3 and 5, which gives
    // "any", "5" and "full". A further colon stays in the error name, which then matches nothing.
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    const std::string op = text.substr(0, first);
    // Without a second colon the computed length is huge, and substr stops at the end of the text.
    const std::string count =
        first == std::string::npos ? std::string() : text.substr(first + 1, second - first - 1);
    const std::string err = second == std::string::npos ? std::string() : text.substr(second + 1);
    bool known = false;
    for (unsigned i = 0; i < fault_op_count && !known; ++i) {
        if (op == op_names[i]) {
            entry->op = FaultOp(i);
            known = true;
        }
    }
    if (!known) {
        *error = "\"" + op +
                 "\" is no file operation (create, open, read, write, seek, close, "
                 "delete, rename or any)";
        return false;
    }
    if (!parse_count(count, &entry->nth)) {
        *error =
            "\"" + text + "\" needs the number of the operation that fails, from 1 (" + op + ":3)";
        return false;
    }
    // The default needs the kind found above, and an error named in the text replaces it. The test
    // is on the colon and not on the name, so "open:1:" is refused rather than given the default.
    entry->error = fault_default_error(entry->op);
    if (second != std::string::npos) {
        known = false;
        for (unsigned i = 0; i < fault_error_count && !known; ++i) {
            if (err == error_names[i]) {
                entry->error = FaultError(i);
                known = true;
            }
        }
        if (!known) {
            *error = "\"" + err + "\" is no error (full, missing or device)";
            return false;
        }
    }
    if (!fault_applies(entry->op, entry->error)) {
        *error = "a full disk fails creates and writes only, not \"" + text + "\"";
        return false;
    }
    return true;
}

// Where the operation's file lies on the host, for the record of a fault.
void store_path(FaultFired* fired, const char* name, int fd) {
    fired->path[0] = '\0';
    if (name != nullptr) {
        const std::string path = dos_host_path(name);
        char cwd[192];
        // A relative path is recorded with the working directory in front. When getcwd fails, also
        // because the directory does not fit the buffer, the path is recorded as it is.
        if (path[0] != '/' && ::getcwd(cwd, sizeof cwd) != nullptr) {
            std::snprintf(fired->path, sizeof fired->path, "%s/%s", cwd, path.c_str());
        } else {
            std::snprintf(fired->path, sizeof fired->path, "%s", path.c_str());
        }
        return;
    }
    if (fd < 0) return;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink writes no terminator, so one byte is held back for it; a failure returns -1 and
    // leaves an empty path.
    const ssize_t n = ::readlink(link, fired->path, sizeof fired->path - 1);
    fired->path[n > 0 ? n : 0] = '\0';
}

}  // namespace

bool FaultPlan::empty() const {
    for (const FaultEntry& e : entry) {
        if (e.nth != 0) return false;
    }
    return true;
}

const char* fault_op_name(FaultOp op) {
    return unsigned(op) < fault_op_count ? op_names[unsigned(op)] : "any";
}

const char* fault_error_name(FaultError error) {
    return unsigned(error) < fault_error_count ? error_names[unsigned(error)] : "device";
}

FaultError fault_default_error(FaultOp op) {
    switch (op) {
    case FaultOp::create:
    case FaultOp::write: return FaultError::full;
    case FaultOp::open:
    case FaultOp::remove:
    case FaultOp::rename: return FaultError::missing;
    default: return FaultError::device;
    }
}

bool fault_applies(FaultOp op, FaultError error) {
    return error != FaultError::full || op == FaultOp::any || op == FaultOp::create ||
           op == FaultOp::write;
}

bool parse_fault_plan(const std::string& text, FaultPlan* plan, std::string* error) {
    *plan = FaultPlan{};
    // An empty text has to leave here: the loop would take it as one empty entry and refuse it.
    if (text.empty()) return true;
    unsigned used = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // The part after the last comma is parsed even when it is empty, so "write:1," is refused.
        // On failure the plan may already hold earlier entries, so only the return value tells
        // whether it can be used.
        const std::string part = text.substr(start, comma - start);
        // Tested before the entry is parsed, so a fifth entry is never written past the array.
        if (used == fault_plan_size) {
            *error = "a fault plan holds at most " + std::to_string(fault_plan_size) + " entries";
            return false;
        }
        if (!parse_entry(part, &plan->entry[used], error)) return false;
        ++used;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

std::string fault_plan_text(const FaultPlan& plan) {
    std::string text;
    for (const FaultEntry& e : plan.entry) {
        if (e.nth == 0) continue;
        if (!text.empty()) text += ',';
        // The error is always written out, even where it is the default, so parsing the text again
        // does not depend on the defaults.
        text += std::string(fault_op_name(e.op)) + ":" + std::to_string(e.nth) + ":" +
                fault_error_name(e.error);
    }
    return text;
}

void dos_faults_reset() {
    DosFaults& f = machine().faults;
    // The counts in seen belong to the entries by index, so a new plan and zeroed counts must come
    // together. The log keeps its old contents; fired tells how much of it is valid.
    f.plan = machine().config.faults;
    for (uint32_t& n : f.seen)
        n = 0;
    f.disk_full = false;
    f.fired = 0;
}

unsigned faults_fired() {
    return machine().faults.fired;
}

const FaultFired& fault_fired(unsigned i) {
    const DosFaults& f = machine().faults;
    // An index out of range falls back to the first slot, which keeps the reference inside the
    // log. Its contents mean something only when faults_fired is not zero.
    return f.fired_log[i < f.fired ? i : 0];
}

bool dos_disk_full() {
    return machine().faults.disk_full;
}

// Walks the entries in plan order, each with its own count. The first one that fires ends the
// walk, so the entries after it do not count this operation.
int dos_fault(FaultOp op, const char* name, int fd) {
    DosFaults& f = machine().faults;
    for (unsigned i = 0; i < fault_plan_size; ++i) {
        const FaultEntry& e = f.plan.entry[i];
        // An entry whose count has reached nth is spent, which is why it fires once and later
        // operations succeed.
        if (e.nth == 0 || f.seen[i] >= e.nth) continue;
        if (e.op != FaultOp::any && e.op != op) continue;
        // This comes before the count and looks at the real kind, so "any:2:full" passes over
        // opens and reads without counting them.
        if (!fault_applies(op, e.error)) continue;
        // For "write:3" the first two writes raise the count to 1 and 2 and go on; the third makes
        // it 3 and fires.
        if (++f.seen[i] != e.nth) continue;
        FaultFired& fired = f.fired_log[f.fired < fault_plan_size ? f.fired : 0];
        f.fired += f.fired < fault_plan_size ? 1 : 0;
        fired.op = op;
        fired.error = e.error;
        fired.nth = e.nth;
        store_path(&fired, name, fd);
        trace("fault %s:%u:%s %s", fault_op_name(op), unsigned(e.nth), fault_error_name(e.error),
              fired.path);
        // Only a write fills the disk; a create refused as full leaves the flag alone. dos_write
        // compares the flag before and after this call to tell a short write from a refused one.
        if (e.error == FaultError::full && op == FaultOp::write) f.disk_full = true;
        return error_code(op, e.error);
    }
    return 0;
}

}  // namespace pc
