#include "hotkey/hotkey_config.h"

#include "hotkey/hotkey_config_state.h"
#include "screen/format.h"
#include "screen/platform.h"

const Combination combinations[combination_count] = {
    {" R-SHIFT L-SHIFT", "R-SHIFT L-SHIFT", shift_right | shift_left},
    {" SHIFT CTRL ALT", "SHIFT CTRL ALT", shift_right | shift_ctrl | shift_alt},
    {" SHIFT CTRL", "SHIFT CTRL", shift_right | shift_ctrl},
    {" SHIFT ALT", "SHIFT ALT", shift_right | shift_alt},
    {" CTRL ALT", "CTRL ALT", shift_ctrl | shift_alt},
};

HotkeyState hotkey_state;

void hotkey_state_reset() {
    hotkey_state.write_failed = 0;
    hotkey_state.dir[0] = 0;
    hotkey_state.path[0] = 0;
}

namespace {

constexpr char config_name[] = "HotKey.cnf";
constexpr int config_name_length = sizeof config_name - 1;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

int text_length(const char* s) {
    int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

// The first entry of list (ended by nullptr) that begins with prefix, or
// nullptr.
const char* first_with_prefix(const char* const* list, int count, const char* prefix, int n) {
    if (list == nullptr) {
        return nullptr;
    }
    for (int i = 0; (count < 0 || i < count) && list[i] != nullptr; ++i) {
        if (prefix_match(list[i], prefix, n)) {
            return list[i];
        }
    }
    return nullptr;
}

// The directory part of path: everything up to its last '\' or ':'
// (empty for a name alone). 0 when it would not fit config_dir_size.
int directory_of(const char* path, char* out) {
    int end = text_length(path);
    while (end > 0 && path[end - 1] != '\\' && path[end - 1] != ':') {
        --end;
    }
    if (end + 1 > config_dir_size) {
        return 0;
    }
    format_string_n(out, size_t(end + 1), "%s", path);
    out[end] = 0;
    return 1;
}

} // namespace

int prefix_match(const char* s, const char* prefix, int n) {
    for (int i = 0; i < n; ++i) {
        if (lower(s[i]) != lower(prefix[i])) {
            return 0;
        }
        if (s[i] == 0) {
            // Both ended together: the shorter texts agree.
            return 1;
        }
    }
    return 1;
}

int config_dir(char* out, int argc, const char* const* argv, const char* const* envp) {
    const char* dir = nullptr;
    if (const char* entry = first_with_prefix(envp, -1, "PIKT=", 5)) {
        dir = entry + 5;
    }
    if (const char* argument = first_with_prefix(argv, argc, "-i", 2)) {
        dir = argument + 2;
    }
    out[0] = 0;
    if (dir == nullptr) {
        return 1;
    }
    int length = text_length(dir);
    if (length > 0 && dir[length - 1] == '\\') {
        --length;
    }
    // The directory, its '\' and the terminator.
    if (length + 2 > config_dir_size) {
        return 0;
    }
    format_string_n(out, size_t(length + 1), "%s", dir);
    out[length] = '\\';
    out[length + 1] = 0;
    return 1;
}

int read_config(const char* dir, char* path_out) {
    path_out[0] = 0;
    if (dir == nullptr) {
        return 0;
    }
    if (text_length(dir) + config_name_length + 1 > config_path_size) {
        return 0;
    }
    if (dir[0] != 0) {
        format_string(path_out, "%s%s", dir, config_name);
    } else {
        format_string(path_out, "%s", config_name);
    }
    int index = 0;
    const int handle = file_open(path_out, 0);
    if (handle >= 0) {
        uint8_t bytes[3];
        if (file_read(handle, bytes, 3) == 3 && bytes[0] == config_signature[0] &&
            bytes[1] == config_signature[1] && bytes[2] < combination_count) {
            index = bytes[2];
        }
        file_close(handle);
    }
    return index;
}

void write_config(int index, const char* path) {
    char dir[config_dir_size];
    char new_path[config_path_size];
    if (path == nullptr || path[0] == 0 || !directory_of(path, dir)) {
        hotkey_state.write_failed = 1;
        return;
    }
    // A new file of its own name, which no other run and no planted link can
    // hold: the directory may be shared, and HotKey.cnf is replaced only once
    // the new file is whole.
    const int handle = file_create_unique(dir, new_path, config_path_size);
    if (handle < 0) {
        hotkey_state.write_failed = 1;
        return;
    }
    const uint8_t bytes[3] = {config_signature[0], config_signature[1], uint8_t(index)};
    const bool written = file_write(handle, bytes, 3) == 3;
    const bool closed = file_close(handle) == 0;
    if (!written || !closed || !file_rename(new_path, path)) {
        file_delete(new_path);
        hotkey_state.write_failed = 1;
    }
}
