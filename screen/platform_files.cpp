// DOS file services.
#include "pc/machine.h"
#include "screen/platform.h"

// The callers' mode carries the deny-none sharing bit inverted: 0x40 asks
// for read-only access in compatibility mode.
int file_open(const char* name, uint8_t mode) {
    if (name == nullptr) {
        return -1;
    }
    return pc::dos_open(name, uint8_t(mode ^ 0x40));
}

int file_create(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    return pc::dos_create(name);
}

int file_create_unique(const char* directory, char* path, int size) {
    if (directory == nullptr || path == nullptr || size <= 0) {
        return -1;
    }
    return pc::dos_create_unique(directory, path, size_t(size));
}

int make_run_directory(const char* parent, char* dir, int size) {
    if (parent == nullptr || dir == nullptr || size <= 0) {
        return 0;
    }
    return pc::dos_make_run_directory(parent, dir, size_t(size)) ? 1 : 0;
}

int file_read(int handle, void* buffer, unsigned count) {
    return pc::dos_read(handle, buffer, count);
}

int file_write(int handle, const void* buffer, unsigned count) {
    return pc::dos_write(handle, buffer, count);
}

int file_close(int handle) { return pc::dos_close(handle) == 0 ? 0 : -1; }

// Success is 1 here, unlike the other file services.
int file_delete(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    return pc::dos_delete(name) ? 1 : 0;
}

// position holds the offset on entry and the new absolute position on
// return; a failed seek leaves it all ones so no caller mistakes it for a
// position.
int file_seek(int handle, int whence, int32_t* position) {
    const int result = pc::dos_seek(handle, whence, position);
    if (result != 0) {
        *position = -1;
    }
    return result;
}

int file_rename(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) {
        return 0;
    }
    return pc::dos_rename(from, to) ? 1 : 0;
}

void user_file_name(char* out, int size, const char* dos_name) {
    if (size <= 0) {
        return;
    }
    int n = 0;
    for (int i = 0; dos_name[i] != '\0' && n < size - 1; ++i) {
        const char c = dos_name[i] == '\\' ? '/' : dos_name[i];
        if (c == '/' && n > 0 && out[n - 1] == '/') {
            continue;
        }
        out[n++] = c;
    }
    out[n] = '\0';
}
