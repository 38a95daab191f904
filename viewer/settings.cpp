/*
 * Reads the command line into the run-wide settings in two passes, -S first and then the other
 * options in order. Directories, screen codes and the quiet flag are stored as they are met, while
 * the window offset and length are gathered in locals and stored together at the end. What stays
 * here is the refused -I text, replaced by each scan.
 */
#include "viewer/settings.h"

#include <cstring>

namespace {

// What the option scan noticed beyond the settings.
struct OptionScan {
    // Points into the argument itself, not to a copy, so the arguments must outlive its use.
    const char* refused_intermediate;
};
OptionScan option_scan;

// The letter of -S and the screen code it stands for.
struct ScreenLetter {
    char letter;
    int16_t code;
};
constexpr ScreenLetter screen_letters[] = {
    {'Z', 1}, {'V', 2}, {'E', 3}, {'C', 4}, {'H', 5},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The option letter of an argument ("-x..."), upper case, or 0.
char option_letter(const char* arg) {
    // Because a character must follow the dash, argv[i] + 2 is at worst the terminating zero and
    // can be read as an empty value.
    if (arg == nullptr || arg[0] != '-' || arg[1] == '\0') {
        return 0;
    }
    return upper(arg[1]);
}

void scan_screen_option(const char* value) {
    const char letter = upper(value[0]);
    for (const ScreenLetter& s : screen_letters) {
        if (s.letter == letter) {
            settings_set_screens(s.code, s.code);
            return;
        }
    }
}

int32_t decimal_value(const char* value) { return parse_decimal(value, int(std::strlen(value))); }

void scan_other_option(char letter, const char* value, int32_t* window_offset,
                       int32_t* window_length) {
    switch (letter) {
    case 'E': settings_set_program_directory(value); break;
    case 'I':
        // Each -I replaces the outcome of the one before, so an accepted -I clears an earlier
        // refusal.
        option_scan.refused_intermediate =
            settings_set_intermediate_directory(value) == 1 ? nullptr : value;
        break;
    case 'L': *window_length = decimal_value(value); break;
    case 'O': *window_offset = decimal_value(value); break;
    case 'Q': settings_set_quiet(1); break;
    default: break;
    }
}

}  // namespace

int32_t parse_decimal(const char* text, int length) {
    if (text == nullptr || length <= 0) {
        return 0;
    }
    // Unsigned, so that the 32-bit wrap of long or odd texts is defined.
    uint32_t value = 0;
    uint32_t multiplier = 1;
    for (int i = length - 1; i >= 0; --i) {
        // A code below 48 becomes a large unsigned number, and the wrap brings the sum back: "-5"
        // gives 5 - 3 x 10 = -25.
        value += uint32_t(int32_t(static_cast<unsigned char>(text[i])) - 48) * multiplier;
        multiplier *= 10;
    }
    return int32_t(value);
}

const char* refused_intermediate_directory() {
    return option_scan.refused_intermediate;
}

void scan_options(int argc, const char* const* argv) {
    option_scan.refused_intermediate = nullptr;
    // Starting from the current window keeps the value of an option that is not given.
    int32_t window_offset = run_settings().window_offset;
    int32_t window_length = run_settings().window_length;
    if (argv == nullptr) {
        settings_set_window(window_offset, window_length);
        return;
    }
    for (int i = 1; i < argc; ++i) {
        if (option_letter(argv[i]) == 'S') {
            scan_screen_option(argv[i] + 2);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const char letter = option_letter(argv[i]);
        if (letter != 0 && letter != 'S') {
            scan_other_option(letter, argv[i] + 2, &window_offset, &window_length);
        }
    }
    // An offset of 0 clears the length.
    settings_set_window(window_offset, window_length);
}
