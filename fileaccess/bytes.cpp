/*
 * Wraps the C library's memory and string calls with checks for null pointers.
 */
#include "fileaccess/bytes.h"

#include <cstring>

void fill_bytes(void* buffer, int n, int value) {
    if (buffer == nullptr || n <= 0) {
        return;
    }
    std::memset(buffer, value, size_t(n));
}

void copy_string(char* destination, const char* source) {
    if (destination == nullptr) {
        return;
    }
    if (source == nullptr) {
        destination[0] = '\0';
        return;
    }
    // The + 1 takes the terminator along; memmove allows both strings to overlap.
    std::memmove(destination, source, std::strlen(source) + 1);
}

int string_length(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    return int(std::strlen(text));
}
