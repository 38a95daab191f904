// The run-length decoder of DCX pages. Raw data is read in blocks of at most
// 100 bytes into a buffer that is only ever topped up, never emptied: the
// bytes not yet decoded are always the last ones of the buffer, and a refill
// moves them to the front and reads behind them.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fileaccess/bytes.h"
#include "fileaccess/slot.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"

PageDecoder page_decoder;

void page_decoder_reset() {
    std::memset(&page_decoder, 0, sizeof page_decoder);
}

namespace {

// unpack_runs with a bounded destination: of the `wanted` bytes produced,
// only the first `room` are stored. This lets a row wider than the row buffer
// be decoded whole (runs are cut at the true row end, not at the buffer's)
// while only its head is kept.
int32_t unpack_bounded(uint8_t* destination, int32_t room, const uint8_t* source, int32_t* consumed,
                       int32_t available, int32_t wanted) {
    int32_t used = 0, produced = 0;
    while (produced < wanted) {
        const int32_t left = available - used;
        if (left <= 0 || (used > 0 && left <= 2)) break;
        const uint8_t code = source[used];
        if ((code & 0xC0) == 0xC0) {
            // The value byte is not in the buffer: leave the code whole.
            if (left < 2) break;
            const uint8_t value = source[used + 1];
            int32_t repeat = code & 0x3F;
            // A run that reaches past the end of the row is cut there; its
            // remainder does not carry into the next row.
            if (repeat > wanted - produced) repeat = wanted - produced;
            for (int32_t i = 0; i < repeat; ++i, ++produced) {
                if (produced < room) destination[produced] = value;
            }
            used += 2;
        } else {
            if (produced < room) destination[produced] = code;
            ++produced;
            ++used;
        }
    }
    *consumed = used;
    return produced;
}

// Bit j is set when source[j] (j from 0 to 31) has its two top bits set,
// that is when it would be a run code if a code began there.
inline uint64_t run_byte_mask(const uint8_t* source) {
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
    const unsigned l = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(low, top), top)));
    const unsigned h = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(high, top), top)));
    return uint64_t(l) | uint64_t(h) << 16;
#else
    uint64_t mask = 0;
    for (int j = 0; j < 32; ++j) {
        if ((source[j] & 0xC0) == 0xC0) mask |= uint64_t(1) << j;
    }
    return mask;
#endif
}

// unpack_bounded for the decoder's own buffers: every byte of the row is
// kept, the destination has page_run_block spare bytes behind the row and
// the source page_read_spare readable bytes behind its available ones. The
// same codes are decoded under the same rules, in windows of 32 source
// bytes: the run codes of a window are found from its mask of bytes with
// both top bits set (the byte behind a run code is its value, whatever it
// looks like), the literals between two run codes are copied as one block
// of 32 bytes and each run is stored as a block of page_run_block bytes; the
// bytes stored behind a code's own are overwritten by the codes that follow
// or lie in the spare bytes. Codes begin only where more than 2 bytes are
// left, so a two-byte code is never split across a refill.
int32_t unpack_into_row(uint8_t* destination, const uint8_t* source, int32_t* consumed,
                        int32_t available, int32_t wanted) {
    int32_t used = 0, produced = 0;
    const int32_t limit = available - 2;
    while (produced < wanted && used < limit) {
        const int32_t base = used;
        uint64_t runs = run_byte_mask(source + base);
        // A run code at the window's last two bytes ends the window behind it.
        while (used < base + 32 && used < limit) {
            const int32_t at = runs != 0 ? base + __builtin_ctzll(runs) : base + 32;
            const int32_t end = at < limit ? at : limit;
            const int32_t literals = end - used;
            std::memcpy(destination + produced, source + used, 32);
            if (literals >= wanted - produced) {
                used += wanted - produced;
                produced = wanted;
                break;
            }
            produced += literals;
            used = end;
            if (runs == 0 || at >= limit) break;
            std::memset(destination + produced, source[at + 1], page_run_block);
            // A run that reaches past the end of the row is cut there.
            produced += source[at] & 0x3F;
            if (produced >= wanted) produced = wanted;
            used = at + 2;
            // The value byte is no code, whatever its top bits.
            runs &= ~((uint64_t(4) << (at - base)) - 1);
            if (produced == wanted) break;
        }
    }
    // Only a buffer of 1 or 2 bytes is left to the rule for the first code.
    while (produced < wanted) {
        const int32_t left = available - used;
        if (left <= 0 || (used > 0 && left <= 2)) break;
        const uint8_t code = source[used];
        if ((code & 0xC0) == 0xC0) {
            if (left < 2) break;
            std::memset(destination + produced, source[used + 1], page_run_block);
            produced += code & 0x3F;
            if (produced > wanted) produced = wanted;
            used += 2;
        } else {
            destination[produced++] = code;
            ++used;
        }
    }
    *consumed = used;
    return produced;
}

// Decodes n bytes of row data into the decoder's row buffer, keeping the
// first `keep` of them. A row kept whole is stored in whole blocks, which the
// page_run_block spare bytes behind the buffer take. Kept out of line:
// inlined into read_page_row, its only caller, a page decodes measurably more
// slowly (bench/page_bench).
[[gnu::noinline]] void decode_row_bytes(int slot, uint8_t* destination, int32_t keep, int32_t n) {
    PageDecoder& d = page_decoder;
    const bool blocks = keep >= n;
    while (n > 0) {
        // A code is never begun with fewer than 2 bytes in the buffer.
        if (d.undecoded < 2) {
            d.undecoded = top_up_buffer(slot, d.read_buffer, page_read_buffer_size, d.undecoded);
        }
        const uint8_t* source = d.read_buffer + (page_read_buffer_size - d.undecoded);
        int32_t consumed = 0;
        if (blocks) {
            const int32_t produced =
                unpack_into_row(destination, source, &consumed, d.undecoded, n);
            d.undecoded = int16_t(d.undecoded - consumed);
            destination += produced;
            n -= produced;
            continue;
        }
        const int32_t produced =
            unpack_bounded(destination, keep > 0 ? keep : 0, source, &consumed, d.undecoded, n);
        d.undecoded = int16_t(d.undecoded - consumed);
        const int32_t stored = produced < keep ? produced : (keep > 0 ? keep : 0);
        destination += stored;
        keep -= stored;
        n -= produced;
    }
}

void start_row(int slot) {
    PageDecoder& d = page_decoder;
    d.undecoded = top_up_buffer(slot, d.read_buffer, page_read_buffer_size, d.undecoded);
}

} // namespace

int16_t unpack_runs(uint8_t* destination, const uint8_t* source, int16_t* consumed,
                    int16_t* produced, int16_t available, int16_t wanted) {
    int32_t used = 0;
    const int32_t made = unpack_bounded(destination, wanted, source, &used, available, wanted);
    *consumed = int16_t(used);
    *produced = int16_t(made);
    return int16_t(made);
}

int16_t top_up_buffer(int slot, uint8_t* buffer, int16_t size, int16_t undecoded) {
    int16_t k = undecoded;
    if (k < 0) k = 0;
    if (k > size) k = size;
    std::memmove(buffer, buffer + (size - k), size_t(k));
    // Zero fill is always the last part of the undecoded bytes, so the moved
    // part holds what is left of it; behind fill the data has already ended.
    const int16_t old_fill = page_decoder.fill < k ? page_decoder.fill : k;
    int got = 0;
    if (old_fill == 0) {
        got = slot_read(slot, buffer + k, size - k);
        if (got < 0) got = 0;
    }
    // Past the end of the data the decoder sees zero bytes, which decode as
    // literal zero bytes (all ink once complemented).
    fill_bytes(buffer + k + got, size - k - got, 0);
    page_decoder.fill = int16_t(old_fill + (size - k - got));
    return size;
}

int16_t read_page_row(int slot, uint8_t* destination, int16_t count, int16_t first_pixel) {
    PageDecoder& d = page_decoder;
    // A first pixel before the row's start names no pixels of it.
    int32_t delivered = first_pixel < 0 ? 0 : int32_t(d.kept_width) * 8 - first_pixel;
    if (count < delivered) delivered = count;
    if (delivered < 0) delivered = 0;
    if (d.row_index < d.row_count) {
        start_row(slot);
        decode_row_bytes(slot, d.row_buffer, d.kept_width, d.row_width);
        const size_t bytes = size_t((delivered + 7) / 8);
        if (first_pixel == 0 && delivered % 8 == 0) {
            // Whole bytes from the row's start: copied and complemented in
            // one pass, which is what the copy and invert_rows give.
            for (size_t i = 0; i < bytes; ++i)
                destination[i] = uint8_t(~d.row_buffer[i]);
        } else if (delivered > 0) {
            // Pixels from first_pixel on, lined up to bit 0 of the
            // destination a byte at a time and complemented, as the bit-run
            // copy into a cleared row followed by invert_rows gives them:
            // the bits behind the last delivered pixel in its byte are 0, and
            // nothing behind that byte is written. The byte behind the row's
            // last one, which the shift reads, is a spare byte of the row
            // buffer; its bits only land behind the delivered pixels.
            const uint8_t* from = d.row_buffer + first_pixel / 8;
            const int shift = first_pixel % 8;
            for (size_t i = 0; i < bytes; ++i) {
                const unsigned pair = unsigned(from[i]) << 8 | from[i + 1];
                destination[i] = uint8_t(~(pair >> (8 - shift)));
            }
            const int rest = int(delivered % 8);
            if (rest != 0) destination[bytes - 1] &= uint8_t(~(0xFF >> rest));
        }
    } else if (count > 0) {
        std::memset(destination, 0xFF, size_t((count + 7) / 8));
    }
    // Reading on past the end must not wrap the index back into the page.
    if (d.row_index < INT16_MAX) ++d.row_index;
    return int16_t(delivered);
}

void tell_page_row(int slot, int32_t* position) {
    int32_t current = 0;
    slot_seek(slot, 1, &current);
    // Zero fill behind the end of the data was never read from the file.
    const int16_t fill =
        page_decoder.fill < page_decoder.undecoded ? page_decoder.fill : page_decoder.undecoded;
    *position = current - (page_decoder.undecoded - fill);
}

void seek_page_row(int slot, int32_t position, int16_t row_index) {
    page_decoder.row_index = row_index;
    int32_t target = position;
    slot_seek(slot, 0, &target);
    page_decoder.undecoded = 0;
    page_decoder.fill = 0;
}

void page_row_index(int16_t* index) {
    *index = page_decoder.row_index;
}

int page_at_end() {
    return page_decoder.row_index >= page_decoder.row_count ? 1 : 0;
}
