// Small byte and string routines used throughout the viewer.
#pragma once

// Fills n bytes with value; a negative n (or a null buffer) does nothing.
void fill_bytes(void* buffer, int n, int value);

// Copies a zero-terminated string including its terminator. The destination
// must have room for it; a null source copies an empty string, a null
// destination does nothing.
void copy_string(char* destination, const char* source);

// The length of a zero-terminated string; 0 for a null pointer.
int string_length(const char* text);
