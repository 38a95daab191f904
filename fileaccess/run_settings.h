// The run-wide settings: set from the command line at start (the option scan
// of the run flow) and read by the display selection, the file slots, the
// conversion run and the work files. Everyone reads them through
// run_settings(); they are written only through the functions below.
#pragma once

#include <cstdint>

enum : int { directory_size = 80 };  // a directory setting with its terminator

struct Settings {
    int16_t requested_screen;  // screen code of -S: 0 none, 1 Z, 2 V, 3 E, 4 C, 5 H
    int16_t current_screen;    // starts as the requested one; display selection replaces it
    // Either empty (the current directory) or ending in '\' or ':', so that a
    // file name can be appended directly.
    char program_directory[directory_size];       // -E
    char intermediate_directory[directory_size];  // -I
    int32_t window_length;                        // -L; 0 whenever the window offset is 0
    int32_t window_offset;                        // -O
    int16_t quiet;                                // -Q
};

const Settings& run_settings();

// Sets every setting to its default and hands the window to file slot 0.
void settings_reset();

// Copies a directory into a setting and appends '\' unless it is empty or
// already ends in ':' or '\'. A directory that would not fit the setting with
// its terminator (more than 79 characters with the '\' appended) is refused
// and the setting is left as it was: a cut name would name some other
// directory, and files would be written where the user never asked.
// 1 when the directory was taken, 0 when it was refused.
int set_directory(char (&setting)[directory_size], const char* text);
int settings_set_program_directory(const char* text);       // by set_directory
int settings_set_intermediate_directory(const char* text);  // by set_directory

void settings_set_screens(int16_t requested, int16_t current);
void settings_set_current_screen(int16_t code);
// The read window of file slot 0; an offset of 0 clears the length.
void settings_set_window(int32_t offset, int32_t length);
void settings_set_quiet(int16_t quiet);
