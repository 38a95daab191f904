// A plain reading of DCX files, as the fast targets check the page access
// and the work files against it: the page table as dcx_page_count counts
// it, a page's header, and its rows run-length decoded from the page's data
// (the file, then zero bytes for ever), each cut to the 250-byte row buffer;
// the delivered pixels complemented, 1 meaning ink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pageviewer/page_access.h"

namespace fuzz::dcx_model {

// The plain reading of one page.
struct ModelPage {
    bool header_whole = false;
    uint16_t stored_width = 0;  // NPlanes x BytesPerLine
    int16_t kept_width = 0;     // at most 250
    int16_t rows = 0;
    int64_t data_start = 0;  // page offset + 128
};

inline uint32_t le32(const std::vector<uint8_t>& f, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v |= uint32_t(at + i < f.size() ? f[at + i] : 0) << (8 * i);
    }
    return v;
}

inline int model_page_count(const std::vector<uint8_t>& f) {
    if (f.size() < 4 || int32_t(le32(f, 0)) != dcx_magic_number) {
        return 0;
    }
    int count = 0;
    for (size_t at = 4; count < dcx_max_pages && at + 4 <= f.size() && le32(f, at) != 0; at += 4) {
        ++count;
    }
    return count;
}

inline ModelPage model_page(const std::vector<uint8_t>& f, int page) {
    ModelPage p;
    const int64_t offset = int32_t(le32(f, 4 + 4 * size_t(page)));
    if (offset < 0 || offset + page_header_size > int64_t(f.size())) {
        return p;
    }
    const uint8_t* h = f.data() + offset;
    p.header_whole = true;
    const int ymin = int16_t(h[6] | h[7] << 8);
    const int ymax = int16_t(h[10] | h[11] << 8);
    p.stored_width = uint16_t(h[65] * uint16_t(h[66] | h[67] << 8));
    p.kept_width =
        int16_t(p.stored_width > page_row_buffer_size ? int(page_row_buffer_size) : p.stored_width);
    const int rows = ymax - ymin + 1;
    p.rows = int16_t(rows < 0 || rows > 32767 ? 0 : rows);
    p.data_start = offset + page_header_size;
    return p;
}

// Decodes the next stored row from the stream at *at (the file, then zero
// bytes for ever) and keeps its first kept bytes.
inline void model_row(const std::vector<uint8_t>& f, int64_t* at, const ModelPage& p,
                      uint8_t* kept) {
    const auto byte = [&](int64_t i) { return i < int64_t(f.size()) ? f[size_t(i)] : uint8_t(0); };
    int produced = 0;
    while (produced < p.stored_width) {
        const uint8_t code = byte((*at)++);
        if ((code & 0xC0) == 0xC0) {
            const uint8_t value = byte((*at)++);
            int repeat = code & 0x3F;
            if (repeat > p.stored_width - produced) {
                repeat = p.stored_width - produced;
            }
            for (int i = 0; i < repeat; ++i, ++produced) {
                if (produced < p.kept_width) kept[produced] = value;
            }
        } else {
            if (produced < p.kept_width) kept[produced] = code;
            ++produced;
        }
    }
}

// The delivered pixels of a kept row: count from first on, complemented,
// lined up to bit 0, the bits behind the last one 0.
inline int model_pixels(const uint8_t* kept, int kept_width, int first, int count, uint8_t* out) {
    int delivered = first < 0 ? 0 : kept_width * 8 - first;
    if (count < delivered) delivered = count;
    if (delivered < 0) delivered = 0;
    std::memset(out, 0, size_t((delivered + 7) / 8));
    for (int i = 0; i < delivered; ++i) {
        const int bit = first + i;
        if (((kept[bit / 8] >> (7 - bit % 8)) & 1) == 0) {
            out[i / 8] = uint8_t(out[i / 8] | (0x80 >> (i % 8)));
        }
    }
    return delivered;
}

}  // namespace fuzz::dcx_model
