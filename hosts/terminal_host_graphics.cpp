#include "hosts/terminal_host_graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "hosts/terminal_kitty.h"
#include "hosts/terminal_sixel.h"
#include "hosts/window_host_layout.h"

namespace pc {

namespace {

constexpr size_t out_size = 65536;
// The largest screen whose pixels are kept to tell what changed; every mode
// of the machine is smaller. A larger one is sent whole at each paint.
constexpr unsigned kept_width = 1024;
constexpr unsigned kept_height = 768;
// The most pixel rows a band holds.
constexpr unsigned band_pixel_rows = picture_cell_limit;

// Output for the terminal in a buffer of the painter's state, written out
// when full and at the end of each paint.
struct Buffer {
    char data[out_size];
    size_t length;
    TermWrite write;
    void flush() {
        if (length != 0 && write != nullptr) write(data, length);
        length = 0;
    }
};

struct Pictures {
    PictureTerminal terminal;
    unsigned cell_width, cell_height;
    Buffer buffer;
    // What the terminal shows.
    bool shown;
    PicturePlace place;
    unsigned frame_width, frame_height;
    uint8_t kept[kept_width * kept_height * 3];
    unsigned bands_sent;
    // The source columns of each picture column: [first, end).
    unsigned column_first[picture_width_limit];
    unsigned column_end[picture_width_limit];
    uint8_t band[band_pixel_rows * picture_width_limit * 3];
    bool row_changed[kept_height];
};

// 8 MB, nearly all of it touched only when a picture is shown; kept out of
// the start-up of every run, as the painter's cells are.
alignas(Pictures) unsigned char pictures_storage[sizeof(Pictures)];
Pictures& pictures = *reinterpret_cast<Pictures*>(pictures_storage);

class BufferOutput : public TermOutput {
  protected:
    void put_bytes(const char* bytes, size_t count) override {
        Buffer& b = pictures.buffer;
        while (count > 0) {
            if (b.length == out_size) b.flush();
            size_t n = std::min(count, out_size - b.length);
            std::memcpy(b.data + b.length, bytes, n);
            b.length += n;
            bytes += n;
            count -= n;
        }
    }
};

BufferOutput out;

// The source pixels one picture pixel stands for: [first, end) of the
// source's count, for picture position i of size.
unsigned span_first(unsigned i, unsigned source, unsigned size) {
    return unsigned(uint64_t(i) * source / size);
}
unsigned span_end(unsigned i, unsigned source, unsigned size) {
    unsigned first = span_first(i, source, size);
    return std::min(source, std::max(first + 1, unsigned(uint64_t(i + 1) * source / size)));
}

// Picture rows [y0, y1) of the frame scaled into pictures.band: each picture
// pixel is the average of the source pixels it stands for (one of them when
// the picture is larger).
void scale_rows(const Frame& f, unsigned y0, unsigned y1) {
    const PicturePlace& p = pictures.place;
    uint8_t* out = pictures.band;
    for (unsigned y = y0; y < y1; ++y) {
        unsigned sy0 = span_first(y, f.height, p.height), sy1 = span_end(y, f.height, p.height);
        for (unsigned x = 0; x < p.width; ++x, out += 3) {
            unsigned sx0 = pictures.column_first[x], sx1 = pictures.column_end[x];
            if (sy1 - sy0 == 1 && sx1 - sx0 == 1) {
                std::memcpy(out, f.rgb.data() + (size_t(sy0) * f.width + sx0) * 3, 3);
                continue;
            }
            unsigned sum[3] = {0, 0, 0};
            for (unsigned sy = sy0; sy < sy1; ++sy) {
                const uint8_t* s = f.rgb.data() + (size_t(sy) * f.width + sx0) * 3;
                for (unsigned sx = sx0; sx < sx1; ++sx, s += 3) {
                    sum[0] += s[0];
                    sum[1] += s[1];
                    sum[2] += s[2];
                }
            }
            unsigned n = (sy1 - sy0) * (sx1 - sx0);
            out[0] = uint8_t(sum[0] / n);
            out[1] = uint8_t(sum[1] / n);
            out[2] = uint8_t(sum[2] / n);
        }
    }
}

void move_to(unsigned column, unsigned row) {
    char s[32];
    std::snprintf(s, sizeof s, "\x1b[%u;%uH", row + 1, column + 1);
    out.put(s);
}

// Which source rows differ from those the terminal shows.
void find_changed_rows(const Frame& f) {
    size_t row_bytes = size_t(f.width) * 3;
    for (unsigned y = 0; y < f.height; ++y)
        pictures.row_changed[y] = std::memcmp(f.rgb.data() + y * row_bytes,
                                              pictures.kept + y * row_bytes, row_bytes) != 0;
}

bool band_changed(const Frame& f, unsigned y0, unsigned y1) {
    const PicturePlace& p = pictures.place;
    unsigned first = span_first(y0, f.height, p.height);
    unsigned end = span_end(y1 - 1, f.height, p.height);
    for (unsigned sy = first; sy < end; ++sy)
        if (pictures.row_changed[sy]) return true;
    return false;
}

}  // namespace

PicturePlace picture_place(unsigned frame_width, unsigned frame_height, const PictureTerminal& t) {
    PicturePlace place;
    if (t.graphics == TermGraphics::blocks || frame_width == 0 || frame_height == 0 ||
        t.columns == 0 || t.rows == 0)
        return place;
    // Cells larger than a band holds get no picture (half-blocks instead).
    unsigned cell_w = t.width / t.columns, cell_h = t.height / t.rows;
    if (cell_w == 0 || cell_h == 0 || cell_w > picture_cell_limit || cell_h > picture_cell_limit)
        return place;
    // All the terminal offers: under sixel off the last row, with room for
    // the last band's padding to six.
    unsigned width = t.columns * cell_w, height = t.rows * cell_h;
    if (t.graphics == TermGraphics::sixel) {
        if (t.rows < 2) return place;
        height = (t.rows - 1) * cell_h;
        height = height > 5 ? height - 5 : 0;
    }
    // The picture's size within the largest one drawn and the one the
    // terminal takes; its place centred in all the terminal offers.
    unsigned fit_width = std::min(width, picture_width_limit);
    unsigned fit_height = std::min(height, picture_height_limit);
    if (t.graphics == TermGraphics::sixel) {
        fit_width = std::min(fit_width, sixel_width_limit);
        if (t.largest_width != 0) fit_width = std::min(fit_width, t.largest_width);
        if (t.largest_height != 0) fit_height = std::min(fit_height, t.largest_height);
    }
    if (fit_width < 4 || fit_height < 3) return place;
    Placement p = place_screen(frame_width, frame_height, fit_width, fit_height);
    place.width = p.width;
    place.height = p.height;
    place.column = (width - p.width) / 2 / cell_w;
    place.row = (height - p.height) / 2 / cell_h;
    return place;
}

unsigned picture_band_rows(const PictureTerminal& t) {
    if (t.graphics != TermGraphics::sixel || t.rows == 0) return 1;
    unsigned cell_h = std::max(1u, std::min(t.height / t.rows, picture_cell_limit));
    unsigned cells = 6 / std::gcd(cell_h, 6u);
    // Cells so tall that such a band would not fit the buffer: one row a
    // band, its last sixel row padded with pixels left unset.
    return cells * cell_h <= band_pixel_rows ? cells : 1;
}

void pictures_reset(const PictureTerminal& terminal, TermWrite write) {
    pictures.terminal = terminal;
    pictures.cell_width = terminal.columns ? terminal.width / terminal.columns : 0;
    pictures.cell_height = terminal.rows ? terminal.height / terminal.rows : 0;
    pictures.buffer.write = write;
    pictures.buffer.length = 0;
    pictures.bands_sent = 0;
    pictures_invalidate();
}

void pictures_invalidate() {
    pictures.shown = false;
    pictures.place = PicturePlace{};
    pictures.frame_width = pictures.frame_height = 0;
}

bool picture_shown() {
    return pictures.shown;
}

unsigned picture_bands_sent() {
    return pictures.bands_sent;
}

void remove_picture() {
    if (pictures.shown && pictures.terminal.graphics == TermGraphics::kitty) kitty_delete_all(out);
    pictures.buffer.flush();
    pictures_invalidate();
}

bool paint_picture(const Frame& f) {
    pictures.bands_sent = 0;
    PicturePlace place = picture_place(f.width, f.height, pictures.terminal);
    if (place.width == 0 || f.rgb.size() < size_t(f.width) * f.height * 3) return false;
    bool keep = f.width <= kept_width && f.height <= kept_height;
    bool whole = !pictures.shown || !(place == pictures.place) || f.width != pictures.frame_width ||
                 f.height != pictures.frame_height || !keep;
    if (whole && pictures.shown) {
        // The picture moves or changes size: what the old one covered goes.
        if (pictures.terminal.graphics == TermGraphics::kitty) kitty_delete_all(out);
        out.put("\x1b[0m\x1b[2J");
    }
    if (whole) {
        for (unsigned x = 0; x < place.width; ++x) {
            pictures.column_first[x] = span_first(x, f.width, place.width);
            pictures.column_end[x] = span_end(x, f.width, place.width);
        }
    } else {
        find_changed_rows(f);
    }
    pictures.place = place;
    const unsigned band_cells = picture_band_rows(pictures.terminal);
    const unsigned band_height = band_cells * pictures.cell_height;
    unsigned band = 0;
    for (unsigned y0 = 0; y0 < place.height; y0 += band_height, ++band) {
        unsigned y1 = std::min(place.height, y0 + band_height);
        if (!whole && !band_changed(f, y0, y1)) continue;
        scale_rows(f, y0, y1);
        move_to(place.column, place.row + band * band_cells);
        if (pictures.terminal.graphics == TermGraphics::kitty)
            kitty_show_image(out, picture_first_id + band, pictures.band, place.width, y1 - y0);
        else
            sixel_show_image(out, pictures.band, place.width, y1 - y0, pictures.terminal.registers);
        ++pictures.bands_sent;
    }
    pictures.buffer.flush();
    if (keep) std::memcpy(pictures.kept, f.rgb.data(), size_t(f.width) * f.height * 3);
    pictures.frame_width = f.width;
    pictures.frame_height = f.height;
    pictures.shown = true;
    return true;
}

}  // namespace pc
