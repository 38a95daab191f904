// Console output of formatted text, kept apart from the formatter so that
// code which only composes texts does not pull in the console.
#include "screen/format.h"
#include "screen/platform.h"

void console_print_words(const char* format, const FormatWord* words, size_t count) {
    char buffer[120];
    format_words_n(buffer, sizeof buffer, format, words, count);
    for (const char* p = buffer; *p != '\0'; ++p) {
        if (*p == '\n') {
            console_putc('\r');
        }
        console_putc(*p);
    }
}
