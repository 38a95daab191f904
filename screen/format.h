// The formatter of both programs: every composed text (messages, file names,
// the format program's command line and parameter file, console error lines)
// is built here. It knows the conversions d, u, o, x, s and c with the flags
// '-' (fill after the text), a decimal width (blank fill; a maximum for
// strings) and 'l' (a 32-bit number in two words).
//
// Arguments follow the format as consecutive 16-bit words: a number is one
// word, an 'l' number two words with the low word first, a string one
// reference, a 'c' argument one reference to the character. A conversion the
// formatter does not know still consumes its word (two with 'l'), so later
// conversions take later arguments.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// One argument word: a 16-bit number or a reference to text. A word read as
// a number that carries a reference gives 0; read as a reference, a number
// word gives nothing (an empty string, no character).
struct FormatWord {
    uint16_t value = 0;
    const char* ref = nullptr;

    constexpr FormatWord() = default;
    // Any integer or enumeration becomes one word, truncated to 16 bits.
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    constexpr FormatWord(T number) : value(static_cast<uint16_t>(number)) {}
    constexpr FormatWord(const char* text) : ref(text) {}
};

// A 32-bit number for an 'l' conversion: two words, low word first.
struct FormatLong {
    uint32_t value;
};
constexpr FormatLong format_long(int32_t value) { return FormatLong{static_cast<uint32_t>(value)}; }

// Formats into buffer, which receives at most size - 1 characters and the
// terminating NUL (nothing at all when size is 0). Words past count read as
// 0 or as an empty reference.
void format_words_n(char* buffer, size_t size, const char* format, const FormatWord* words,
                    size_t count);
// The same without a bound: the caller's buffer must hold the result.
void format_words(char* buffer, const char* format, const FormatWord* words, size_t count);
// Formats into the console buffer (at most 119 characters, the rest is cut)
// and writes it to standard output, a carriage return before every line feed.
void console_print_words(const char* format, const FormatWord* words, size_t count);

namespace format_detail {

template <class T> constexpr size_t word_count() {
    if constexpr (std::is_same_v<std::remove_cvref_t<T>, FormatLong>) {
        return 2;
    } else {
        return 1;
    }
}

inline void put_word(FormatWord*& out, FormatLong number) {
    *out++ = FormatWord(static_cast<uint16_t>(number.value));
    *out++ = FormatWord(static_cast<uint16_t>(number.value >> 16));
}

template <class T> void put_word(FormatWord*& out, const T& argument) {
    *out++ = FormatWord(argument);
}

// The arguments laid out as words in a fixed-size local array.
template <class... Args> struct WordList {
    static constexpr size_t count = (size_t{0} + ... + word_count<Args>());
    FormatWord words[count > 0 ? count : 1];

    explicit WordList(const Args&... args) {
        [[maybe_unused]] FormatWord* out = words;
        (put_word(out, args), ...);
    }
};

}  // namespace format_detail

// Writes the formatted text and a terminating NUL into buffer; the caller's
// buffer must hold the result.
template <class... Args> void format_string(char* buffer, const char* format, const Args&... args) {
    const format_detail::WordList<Args...> list(args...);
    format_words(buffer, format, list.words, list.count);
}

// As format_string, but never writes past size bytes: the text is cut to
// size - 1 characters and always terminated (when size > 0).
template <class... Args>
void format_string_n(char* buffer, size_t size, const char* format, const Args&... args) {
    const format_detail::WordList<Args...> list(args...);
    format_words_n(buffer, size, format, list.words, list.count);
}

// Formats into a 120-byte buffer of its own (at most 119 characters) and
// writes each character with console_putc, a carriage return before every
// line feed.
template <class... Args> void console_print(const char* format, const Args&... args) {
    const format_detail::WordList<Args...> list(args...);
    console_print_words(format, list.words, list.count);
}
