#include "hosts/window_title.h"

#include <cstring>

namespace pc {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 character at text (of at most n bytes), or 0 when
// it is none or is a control character.
size_t utf8_length(const unsigned char* text, size_t n) {
    unsigned char c = text[0];
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x80) return 1;
    size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || length > n) return 0;
    char32_t value = c & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (text[i] & 0x3F);
    }
    // Overlong forms, surrogates, values past Unicode and C1 controls.
    static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF ||
        (value >= 0x80 && value < 0xA0))
        return 0;
    return length;
}

}  // namespace

std::string window_title(const char* program, char* const* args) {
    std::string title = program;
    const char* file = nullptr;
    for (char* const* a = args + 1; args[0] != nullptr && *a != nullptr && file == nullptr; ++a)
        if ((*a)[0] != '-' && (*a)[0] != 0) file = *a;
    if (file == nullptr) return title;
    const char* slash = std::strrchr(file, '/');
    const char* name = slash != nullptr ? slash + 1 : file;
    if (*name == 0) name = file;  // "dir/": the word as given
    title += " \xE2\x80\x94 ";    // an em dash
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    size_t n = std::strlen(name);
    while (n > 0) {
        size_t length = utf8_length(p, n);
        if (length == 0) {
            title += replacement;
            length = 1;
        } else {
            title.append(reinterpret_cast<const char*>(p), length);
        }
        p += length;
        n -= length;
    }
    return title;
}

}  // namespace pc
