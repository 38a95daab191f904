// The formatter: a format is copied to the output, each '%' conversion
// replaced by its argument. Fill is always blanks; a width on a string is a
// maximum, never a fill.
#include "screen/format.h"

#include <cstdint>

namespace {

// Where the text goes. Characters past the bound are dropped, so that a cut
// text is still terminated inside the buffer.
struct Output {
    char* buffer;
    size_t limit;   // characters that fit before the terminating NUL
    size_t length = 0;

    void put(char ch) {
        if (length < limit) {
            buffer[length++] = ch;
        }
    }
    void finish() { buffer[length] = '\0'; }
};

// The arguments in order. Reading past the words the caller supplied yields
// empty words rather than reading beyond them.
struct Arguments {
    const FormatWord* words;
    size_t count;
    size_t next = 0;

    FormatWord at(size_t index) const { return index < count ? words[index] : FormatWord{}; }
};

// The state of one conversion, reset at every '%'.
struct Conversion {
    uint16_t is_unsigned = 0;
    uint16_t right_justify = 1;
    uint16_t width = 0;
    char conversion = 'd';
    uint16_t is_long = 0;
};

void emit_number(Output& out, const Conversion& conv, uint32_t value, unsigned base) {
    bool minus = false;
    if (conv.is_unsigned == 0) {
        // The magnitude is taken in unsigned arithmetic, so the most negative
        // value prints with all its digits.
        const uint32_t sign_bit = conv.is_long != 0 ? 0x80000000u : 0x8000u;
        if ((value & sign_bit) != 0) {
            minus = true;
            value = conv.is_long != 0 ? 0u - value : uint16_t(0u - value);
        }
    }
    char digits[12];   // 32 bits take at most 11 octal digits
    unsigned ndigits = 0;
    do {
        const unsigned digit = value % base;
        digits[ndigits++] = char(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= base;
    } while (value != 0);

    uint16_t len = uint16_t(ndigits + (minus ? 1 : 0));
    if (conv.right_justify != 0) {
        for (; len < conv.width; ++len) {
            out.put(' ');
        }
    }
    if (minus) {
        out.put('-');
    }
    while (ndigits > 0) {
        out.put(digits[--ndigits]);
    }
    if (conv.right_justify == 0) {
        for (; len < conv.width; ++len) {
            out.put(' ');
        }
    }
}

void emit_string(Output& out, const Conversion& conv, const char* text) {
    if (text == nullptr) {
        return;
    }
    for (uint16_t n = 0; text[n] != '\0' && (conv.width == 0 || n < conv.width); ++n) {
        out.put(text[n]);
    }
}

void emit(Output& out, const Conversion& conv, Arguments& args) {
    const FormatWord first = args.at(args.next);
    uint32_t number = first.value;
    if (conv.is_long != 0) {
        number |= uint32_t(args.at(args.next + 1).value) << 16;
    }
    switch (conv.conversion) {
    case 'd':
    case 'u':
        emit_number(out, conv, number, 10);
        break;
    case 'o':
        emit_number(out, conv, number, 8);
        break;
    case 'x':
        emit_number(out, conv, number, 16);
        break;
    case 's':
        emit_string(out, conv, first.ref);
        break;
    case 'c':
        if (first.ref != nullptr) {
            out.put(*first.ref);
        }
        break;
    default:
        break;
    }
    // Every conversion, known or not, moves on by its words.
    args.next += conv.is_long != 0 ? 2 : 1;
}

// Reads the conversion after '%' and returns the position after it, or
// nullptr when the format ends inside it: an unfinished conversion
// outputs nothing and ends the text.
const char* parse(const char* p, Conversion& conv) {
    for (;;) {
        const char ch = *p;
        if (ch == '\0') {
            return nullptr;
        }
        if (ch == '-') {
            conv.right_justify = 0;
            ++p;
        } else if (ch >= '0' && ch <= '9') {
            // A later width replaces an earlier one; a leading 0 is only a
            // digit (there is no zero fill).
            conv.width = 0;
            while (*p >= '0' && *p <= '9') {
                conv.width = uint16_t(conv.width * 10 + (*p - '0'));
                ++p;
            }
        } else if (ch == 'l') {
            conv.is_long = 1;
            ++p;
        } else {
            conv.conversion = ch;
            if (ch == 'u' || ch == 'o' || ch == 'x') {
                conv.is_unsigned = 1;
            }
            return p + 1;
        }
    }
}

}  // namespace

void format_words_n(char* buffer, size_t size, const char* format, const FormatWord* words,
                    size_t count) {
    if (size == 0) {
        return;
    }
    Output out{buffer, size - 1};
    Arguments args{words, count};
    const char* p = format != nullptr ? format : "";
    while (*p != '\0') {
        if (*p != '%') {
            out.put(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.put('%');
            p += 2;
            continue;
        }
        Conversion conv;
        p = parse(p + 1, conv);
        if (p == nullptr) {
            break;
        }
        emit(out, conv, args);
    }
    out.finish();
}

void format_words(char* buffer, const char* format, const FormatWord* words, size_t count) {
    // No bound by contract: the caller sized the buffer for the text.
    format_words_n(buffer, SIZE_MAX, format, words, count);
}
