#include "viewer/settings.h"

#include <cstring>

#include "fileaccess/slot.h"

Settings settings;

namespace {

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
    if (arg == nullptr || arg[0] != '-' || arg[1] == '\0') {
        return 0;
    }
    return upper(arg[1]);
}

void scan_screen_option(const char* value) {
    const char letter = upper(value[0]);
    for (const ScreenLetter& s : screen_letters) {
        if (s.letter == letter) {
            settings.requested_screen = s.code;
            settings.current_screen = s.code;
            return;
        }
    }
}

int32_t decimal_value(const char* value) { return parse_decimal(value, int(std::strlen(value))); }

void scan_other_option(char letter, const char* value) {
    switch (letter) {
    case 'E': set_directory(settings.program_directory, value); break;
    case 'I': set_directory(settings.intermediate_directory, value); break;
    case 'L': settings.window_length = decimal_value(value); break;
    case 'O': settings.window_offset = decimal_value(value); break;
    case 'Q': settings.quiet = 1; break;
    default: break;
    }
}

}  // namespace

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

int32_t parse_decimal(const char* text, int length) {
    if (text == nullptr || length <= 0) {
        return 0;
    }
    // Unsigned, so that the 32-bit wrap of long or odd texts is defined.
    uint32_t value = 0;
    uint32_t multiplier = 1;
    for (int i = length - 1; i >= 0; --i) {
        value += uint32_t(int32_t(static_cast<unsigned char>(text[i])) - 48) * multiplier;
        multiplier *= 10;
    }
    return int32_t(value);
}

void set_directory(char (&setting)[directory_size], const char* text) {
    if (text == nullptr) {
        text = "";
    }
    const size_t length = std::strlen(text);
    const bool needs_separator =
        length > 0 && text[length - 1] != ':' && text[length - 1] != '\\';
    const size_t total = length + (needs_separator ? 1 : 0);
    if (total + 1 > size_t(directory_size)) {
        return;
    }
    std::memcpy(setting, text, length);
    if (needs_separator) {
        setting[length] = '\\';
    }
    setting[total] = '\0';
}

void scan_options(int argc, const char* const* argv) {
    slot_use_window(&settings.window_offset, &settings.window_length);
    if (argv == nullptr) {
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
            scan_other_option(letter, argv[i] + 2);
        }
    }
    if (settings.window_offset == 0) {
        settings.window_length = 0;
    }
}
