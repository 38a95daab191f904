/*
 * Holds the run's single settings record; readers get it as a const reference and the setters
 * change it in place. Both directory setters share one routine, which checks the length before it
 * writes anything. The reset and the window setter store the window values first and then hand the
 * addresses of those two fields to the file slots.
 */
#include "fileaccess/run_settings.h"

#include <cstring>

#include "fileaccess/run_settings_state.h"
#include "fileaccess/slot.h"

Settings settings;

const Settings& run_settings() {
    return settings;
}

void settings_reset() {
    settings.requested_screen = 0;
    settings.current_screen = 0;
    settings.program_directory[0] = '\0';
    settings.intermediate_directory[0] = '\0';
    settings.window_length = 0;
    settings.window_offset = 0;
    settings.quiet = 0;
    slot_use_window(&settings.window_offset, &settings.window_length);
}

int set_directory(char (&setting)[directory_size], const char* text) {
    if (text == nullptr) {
        text = "";
    }
    const size_t length = std::strlen(text);
    // "C:\DOS" has length 6 and gets a separator, so total is 7. "C:" stays as it is: a backslash
    // would turn the drive's current directory into its root.
    const bool needs_separator = length > 0 && text[length - 1] != ':' && text[length - 1] != '\\';
    const size_t total = length + (needs_separator ? 1 : 0);
    if (total + 1 > size_t(directory_size)) {
        return 0;
    }
    std::memcpy(setting, text, length);
    if (needs_separator) {
        setting[length] = '\\';
    }
    setting[total] = '\0';
    return 1;
}

int settings_set_program_directory(const char* text) {
    return set_directory(settings.program_directory, text);
}

int settings_set_intermediate_directory(const char* text) {
    return set_directory(settings.intermediate_directory, text);
}

void settings_set_screens(int16_t requested, int16_t current) {
    settings.requested_screen = requested;
    settings.current_screen = current;
}

void settings_set_current_screen(int16_t code) {
    settings.current_screen = code;
}

void settings_set_window(int32_t offset, int32_t length) {
    settings.window_offset = offset;
    settings.window_length = offset == 0 ? 0 : length;
    slot_use_window(&settings.window_offset, &settings.window_length);
}

void settings_set_quiet(int16_t quiet) {
    settings.quiet = quiet;
}
