#include "hosts/terminal_kitty.h"

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Raw bytes a chunk carries: three bytes become four characters, so a chunk
// of this many is kitty_chunk_limit characters long and ends on a whole
// group, as every chunk but the last must.
constexpr size_t chunk_bytes = kitty_chunk_limit / 4 * 3;

}  // namespace

size_t base64_encode(const uint8_t* b, size_t n, char* text) {
    size_t out = 0;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = uint32_t(b[i]) << 16 | uint32_t(b[i + 1]) << 8 | b[i + 2];
        text[out++] = base64_digits[v >> 18];
        text[out++] = base64_digits[(v >> 12) & 63];
        text[out++] = base64_digits[(v >> 6) & 63];
        text[out++] = base64_digits[v & 63];
    }
    if (i < n) {
        uint32_t v = uint32_t(b[i]) << 16 | (i + 1 < n ? uint32_t(b[i + 1]) << 8 : 0);
        text[out++] = base64_digits[v >> 18];
        text[out++] = base64_digits[(v >> 12) & 63];
        text[out++] = i + 1 < n ? base64_digits[(v >> 6) & 63] : '=';
        text[out++] = '=';
    }
    return out;
}

void kitty_show_image(TermOutput& out, uint32_t id, const uint8_t* rgb, unsigned width,
                      unsigned height) {
    if (width == 0 || height == 0 || id == 0) return;
    const size_t total = size_t(width) * height * 3;
    char text[kitty_chunk_limit];
    size_t sent = 0;
    bool first = true;
    while (sent < total) {
        size_t n = std::min(chunk_bytes, total - sent);
        bool more = sent + n < total;
        char head[128];
        if (first) {
            // a=T transmits and shows, f=24 is RGB, q=2 keeps the terminal
            // from answering, C=1 leaves the cursor where it is.
            std::snprintf(head, sizeof head, "\x1b_Ga=T,f=24,s=%u,v=%u,i=%u,q=2,C=1,m=%d;", width,
                          height, unsigned(id), more ? 1 : 0);
        } else {
            std::snprintf(head, sizeof head, "\x1b_Gm=%d;", more ? 1 : 0);
        }
        out.put(head);
        out.put(text, base64_encode(rgb + sent, n, text));
        out.put("\x1b\\", 2);
        sent += n;
        first = false;
    }
}

void kitty_delete_all(TermOutput& out) {
    out.put("\x1b_Ga=d,d=A,q=2;\x1b\\");
}

}  // namespace pc
