// For the tests that page through DCX files with the built nxview: DCX files
// from the project's writer and from ImageMagick, each page decoded again
// here, independently of the viewer (by Pillow when a python3 with it is at
// hand, else by the small decoder below), and the view a screen must show
// worked out from that decode alone.
//
// What a view shows: every screen pixel is the OR of a factor × factor block
// of stored pixels (1 = ink shows black, paper white). Along a stored row only
// whole blocks are shown. A screen line whose group of stored rows reaches
// past the page's last row is black: the rows read past the end come as all
// ink. Where no block falls the view is black.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/spawn_for_tests.h"
#include "pageviewer/view_model_test_support.h"
#include "tools/dcx_writer.h"
#include "viewer/nxview_test_support.h"

namespace nxview_pages_test {

using view_model::Image;  // bytes_per_row, rows, packed rows with 1 = ink
using view_model::Oriented;

// ---- Programs from the PATH ----------------------------------------------------

inline std::vector<std::string> programs_named(const std::string& name) {
    std::vector<std::string> found;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        const std::string dir = dirs.substr(at, colon - at);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) found.push_back(candidate);
        at = colon + 1;
    }
    return found;
}

// ImageMagick's convert, or "" when there is none.
inline std::string convert_program() {
    const std::vector<std::string> found = programs_named("convert");
    return found.empty() ? std::string() : found.front();
}

// A python3 that has Pillow, or "" when there is none.
inline std::string pillow_python(const std::string& scratch_dir) {
    static std::string cached = "?";
    if (cached != "?") return cached;
    cached.clear();
    for (const std::string& python : programs_named("python3")) {
        if (pc::run_program_file(python, {"-c", "import PIL.Image"}, scratch_dir).status == 0) {
            cached = python;
            break;
        }
    }
    return cached;
}

// ---- Pages and DCX files -------------------------------------------------------

// A page with ink where the pattern has it: sparse ink whose density changes
// from tile to tile, thin lines around the page and a diagonal, so a block
// shifted by one pixel or one row shows differently somewhere.
inline BitPage pattern_page(int width, int height, uint32_t seed) {
    BitPage page;
    page.width = width;
    page.height = height;
    page.ink.assign(size_t(width) * size_t(height), 0);
    uint32_t state = seed * 2654435761u + 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int tile = (x / 41 + y / 31 + int(seed)) % 6;
            const uint32_t per_mille = tile == 0 ? 0 : tile == 1 ? 450 : uint32_t(tile * 5);
            const bool ink = (state >> 8) % 1000 < per_mille || x == 0 || y == 0 ||
                             x == width - 1 || y == height - 1 || x == y || x + y == width;
            page.ink[size_t(y) * size_t(width) + size_t(x)] = ink ? 1 : 0;
        }
    }
    return page;
}

// PBM P4: rows of whole bytes, 1 = black.
inline std::vector<uint8_t> pbm_file(const BitPage& page) {
    const std::string head =
        "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    std::vector<uint8_t> file(head.begin(), head.end());
    const size_t row_bytes = size_t(page.width + 7) / 8;
    for (int y = 0; y < page.height; ++y) {
        std::vector<uint8_t> row(row_bytes, 0);
        for (int x = 0; x < page.width; ++x) {
            if (page.ink[size_t(y) * size_t(page.width) + size_t(x)]) {
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

// ---- Reading a DCX file back, independently of the viewer ----------------------

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return uint16_t(b[at] | b[at + 1] << 8);
}

struct PageHeader {
    uint32_t offset = 0;
    int row_bytes = 0;  // NPlanes × BytesPerLine
    int rows = 0;       // Ymax - Ymin + 1
};

inline std::vector<PageHeader> page_headers(const std::vector<uint8_t>& dcx) {
    std::vector<PageHeader> pages;
    for (size_t k = 0; k < 1024; ++k) {
        const uint32_t offset = le32(dcx, 4 + 4 * k);
        if (offset == 0) break;
        PageHeader h;
        h.offset = offset;
        h.row_bytes = dcx[offset + 65] * le16(dcx, offset + 66);
        h.rows = int(le16(dcx, offset + 10)) - int(le16(dcx, offset + 6)) + 1;
        pages.push_back(h);
    }
    return pages;
}

// The stored rows of every page by a plain reading of the run-length data
// (a run never carries into the next row); a stored 0 is ink.
inline std::vector<Image> decode_dcx_here(const std::vector<uint8_t>& dcx) {
    std::vector<Image> images;
    for (const PageHeader& h : page_headers(dcx)) {
        Image img;
        img.bytes_per_row = h.row_bytes;
        img.rows = h.rows;
        img.data.assign(size_t(h.row_bytes) * size_t(h.rows), 0xFF);
        size_t at = h.offset + 128;
        for (int y = 0; y < h.rows; ++y) {
            int x = 0;
            while (x < h.row_bytes && at < dcx.size()) {
                uint8_t b = dcx[at++];
                int repeat = 1;
                if ((b & 0xC0) == 0xC0) {
                    repeat = b & 0x3F;
                    b = at < dcx.size() ? dcx[at++] : 0;
                }
                for (; repeat > 0 && x < h.row_bytes; --repeat) {
                    img.data[size_t(y) * size_t(h.row_bytes) + size_t(x++)] = uint8_t(~b);
                }
            }
        }
        images.push_back(img);
    }
    return images;
}

// The pages as Pillow reads them, each padded with paper to its stored row
// width (the bits behind a page's width are paper in the files made here).
inline bool decode_dcx_pillow(const std::string& python, const std::string& dcx_path,
                              const std::vector<uint8_t>& dcx, const std::string& scratch_dir,
                              std::vector<Image>* images) {
    static const char script[] = "import struct, sys\n"
                                 "from PIL import Image\n"
                                 "im = Image.open(sys.argv[1])\n"
                                 "out = open(sys.argv[2], 'wb')\n"
                                 "for k in range(getattr(im, 'n_frames', 1)):\n"
                                 "    im.seek(k)\n"
                                 "    page = im if im.mode == '1' else im.convert('1')\n"
                                 "    out.write(struct.pack('<II', page.size[0], page.size[1]))\n"
                                 "    out.write(page.tobytes())\n";
    const std::string out_path = scratch_dir + "/pillow_pages.bin";
    const pc::ProgramRun run =
        pc::run_program_file(python, {"-c", script, dcx_path, out_path}, scratch_dir);
    if (run.status != 0) {
        ADD_FAILURE() << "Pillow could not read " << dcx_path << ": " << run.err;
        return false;
    }
    const std::string raw = pc::read_whole_file(out_path);
    const std::vector<uint8_t> bytes(raw.begin(), raw.end());
    const std::vector<PageHeader> headers = page_headers(dcx);
    size_t at = 0;
    images->clear();
    for (const PageHeader& h : headers) {
        const int w = int(le32(bytes, at)), rows = int(le32(bytes, at + 4));
        at += 8;
        const size_t pillow_row = size_t(w + 7) / 8;
        if (rows != h.rows || w > h.row_bytes * 8 ||
            at + pillow_row * size_t(rows) > bytes.size()) {
            ADD_FAILURE() << "Pillow's page " << images->size() << " is " << w << " x " << rows;
            return false;
        }
        Image img;
        img.bytes_per_row = h.row_bytes;
        img.rows = rows;
        img.data.assign(size_t(h.row_bytes) * size_t(rows), 0);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t b = bytes[at + size_t(y) * pillow_row + size_t(x / 8)];
                const bool white = (b >> (7 - x % 8)) & 1;
                if (!white)
                    img.data[size_t(y) * size_t(h.row_bytes) + size_t(x / 8)] |=
                        uint8_t(0x80 >> (x % 8));
            }
        }
        at += pillow_row * size_t(rows);
        images->push_back(img);
    }
    return true;
}

// ---- The view a screen must show -------------------------------------------------

// The first stored row or pixel a view needs along an axis (in stored
// order). A view painted from a work file starts at the copy's row or pixel
// that holds it: the copy's blocks lie at multiples of its factor (snap).
inline int first_stored(int extent, int factor, int scroll, int count, bool reversed, int snap) {
    int first = reversed ? extent - scroll - factor * count : scroll;
    if (first < 0) first = 0;
    return first / snap * snap;
}

// Screen position i along an axis that runs along the stored rows: the
// oriented extent [lo, hi) of its block, or false when no whole block falls
// there.
inline bool pixel_block(int i, int extent, int factor, int scroll, int count, bool reversed,
                        int snap, int* lo, int* hi) {
    const int first = first_stored(extent, factor, scroll, count, reversed, snap);
    int blocks = (extent - first) / factor;
    if (blocks > count) blocks = count;
    if (i >= blocks) return false;
    const int s0 = first + (reversed ? blocks - 1 - i : i) * factor;
    *lo = reversed ? extent - s0 - factor : s0;
    *hi = *lo + factor;
    return true;
}

// Screen position i along an axis that steps through stored rows (one group
// of factor rows per screen line): the oriented extent [lo, hi) it shows;
// false when it shows none, or when its group reaches past the last row
// (the line is black then too). A reversed axis is painted from its far
// edge, or from where the image ends when it is shorter than the view.
inline bool line_block(int i, int extent, int factor, int scroll, int count, bool reversed,
                       int snap, int* lo, int* hi) {
    const int first = first_stored(extent, factor, scroll, count, reversed, snap);
    int k = i;
    if (reversed) {
        int start = count - 1;
        if (factor * count > extent) start = (extent - 1) / factor;
        if (i > start) return false;
        k = start - i;
    }
    const int s0 = first + k * factor;
    if (s0 + factor > extent) return false;
    *lo = reversed ? extent - s0 - factor : s0;
    *hi = *lo + factor;
    return true;
}

// The factor of the work file a view at this factor is painted from.
inline int copy_factor(int factor) {
    return factor == 3 ? 3 : factor == 2 || factor == 4 || factor == 8 ? 2 : 1;
}

// 1 for white, 0 for black, view_width × view_height pixels, row by row.
// from_copy: the view is painted from the page's work file.
inline std::vector<uint8_t> page_view(const Oriented& o, int orientation, int factor,
                                      int scroll_row, int scroll_column, int view_width,
                                      int view_height, bool from_copy = false) {
    const bool sideways = orientation == 1 || orientation == 2;
    const bool u_reversed = orientation == 1 || orientation == 3;
    const bool v_reversed = orientation == 2 || orientation == 3;
    const int snap = from_copy ? copy_factor(factor) : 1;
    auto block = [&](bool lines, int i, int extent, int scroll, int count, bool reversed, int* lo,
                     int* hi) {
        return lines ? line_block(i, extent, factor, scroll, count, reversed, snap, lo, hi)
                     : pixel_block(i, extent, factor, scroll, count, reversed, snap, lo, hi);
    };
    const size_t columns = static_cast<size_t>(view_width);
    std::vector<int> u_lo(columns, 0), u_hi(columns, 0);
    std::vector<bool> u_ok(columns, false);
    for (int x = 0; x < view_width; ++x) {
        int lo = 0, hi = 0;
        u_ok[size_t(x)] =
            block(sideways, x, o.width, scroll_column, view_width, u_reversed, &lo, &hi);
        u_lo[size_t(x)] = lo;
        u_hi[size_t(x)] = hi;
    }
    std::vector<uint8_t> view(size_t(view_width) * size_t(view_height), 0);
    for (int y = 0; y < view_height; ++y) {
        int v0 = 0, v1 = 0;
        if (!block(!sideways, y, o.height, scroll_row, view_height, v_reversed, &v0, &v1)) continue;
        for (int x = 0; x < view_width; ++x) {
            if (!u_ok[size_t(x)]) continue;
            view[size_t(y) * size_t(view_width) + size_t(x)] =
                o.any_ink(u_lo[size_t(x)], u_hi[size_t(x)], v0, v1) ? 0 : 1;
        }
    }
    return view;
}

inline pc::Frame as_frame(const nxview_test::Image& shot) { return shot; }

// ---- What the viewer should be showing, from the keys alone -----------------------

struct State {
    int page = 0;
    int orientation = 0;
    int factor = 3;
    int row = 0;
    int column = 0;
    // Painted from a work file: at a factor with one, on a page whose work
    // files were built while the viewer waited before (each wait of a
    // headless run builds all there is).
    bool from_copy = false;
    // The wait after this view builds both work files of its page, a tone
    // each: the view is at a factor with a work file, on another page than
    // the one the work files were last built for. A page shown at factor 1
    // builds nothing, and the work files stay those of the page before.
    bool builds = false;
};

// The multi-page viewer's rules: factor keys keep the position, orientation
// keys go to the top, steps are a twentieth of the covered extent (all of it
// with Shift), and the position stays within 0 and the page's extent less the
// covered extent. PgUp and PgDn change page, Down at the bottom of a page
// goes to the next one's top, Up at the top of a page to the previous one's
// bottom; a new page starts at its top left.
struct PageRules {
    std::vector<const Image*> pages;
    int view_width, view_height;
    bool copies = true;  // false when no work file can be made
    State e;
    int built_page = 0;  // the page whose work files are built (the first, at the start)

    int rows() const {
        const Image& p = *pages[size_t(e.page)];
        return e.orientation % 3 == 0 ? p.rows : p.width();
    }
    int columns() const {
        const Image& p = *pages[size_t(e.page)];
        return e.orientation % 3 == 0 ? p.width() : p.rows;
    }
    void clamp() {
        e.row = std::clamp(e.row, 0, std::max(0, rows() - e.factor * view_height));
        e.column = std::clamp(e.column, 0, std::max(0, columns() - e.factor * view_width));
    }
    void new_page(int page) {
        e.page = page;
        e.row = e.column = 0;
    }
    void key(const std::string& k) {
        static const char* const meaningful[] = {
            "1",    "2",    "3",    "4",          "8",     "F1",          "F2",        "F3",
            "F4",   "F5",   "Home", "End",        "Up",    "Shift+Up",    "Down",      "Shift+Down",
            "PgUp", "PgDn", "Left", "Shift+Left", "Right", "Shift+Right", "Ctrl+Home", "Ctrl+End"};
        // A key without a meaning paints nothing: the screen stays as it was,
        // and nothing is left to build.
        if (std::find(std::begin(meaningful), std::end(meaningful), k) == std::end(meaningful)) {
            e.builds = false;
            return;
        }
        const int last = int(pages.size()) - 1;
        const int covered_rows = e.factor * view_height, covered_columns = e.factor * view_width;
        if (k.size() == 1 && std::strchr("12348", k[0])) {
            e.factor = k[0] - '0';
        } else if (k == "F5" || k == "F4" || k == "F3" || k == "F2") {
            e.orientation = k == "F5" ? 0 : k == "F4" ? 1 : k == "F3" ? 2 : 3;
            e.row = e.column = 0;
        } else if (k == "Home") {
            e.row = e.column = 0;
        } else if (k == "End") {
            e.row = rows();
        } else if (k == "Up" || k == "Shift+Up") {
            if (e.row == 0 && e.page > 0) {
                new_page(e.page - 1);
                e.row = rows();
            } else {
                e.row -= k == "Up" ? covered_rows / 20 : covered_rows;
            }
        } else if (k == "Down" || k == "Shift+Down") {
            if (e.row + covered_rows >= rows() && e.page < last) {
                new_page(e.page + 1);
            } else {
                e.row += k == "Down" ? covered_rows / 20 : covered_rows;
            }
        } else if (k == "PgUp") {
            if (e.page > 0) new_page(e.page - 1);
        } else if (k == "PgDn") {
            if (e.page < last) new_page(e.page + 1);
        } else if (k == "Ctrl+Home") {
            new_page(0);
        } else if (k == "Ctrl+End") {
            new_page(last);
        } else if (k == "Right") {
            e.column += covered_columns / 20;
        } else if (k == "Left") {
            e.column -= covered_columns / 20;
        } else if (k == "Shift+Right") {
            e.column += covered_columns;
        } else if (k == "Shift+Left") {
            e.column -= covered_columns;
        }
        clamp();
        const bool has_copy = copy_factor(e.factor) > 1;
        e.from_copy = copies && has_copy && e.page == built_page;
        e.builds = copies && has_copy && e.page != built_page;
        if (has_copy) built_page = e.page;
    }
};

// The state at each wait: the start, then after each key.
inline std::vector<State> expected_states(const std::vector<const Image*>& pages,
                                          const std::vector<std::string>& keys, int view_width,
                                          int view_height, bool copies = true) {
    PageRules rules{pages, view_width, view_height, copies, {}, 0};
    rules.e.builds = copies;  // the first page, at factor 3
    std::vector<State> states{rules.e};
    for (const std::string& k : keys) {
        rules.key(k);
        states.push_back(rules.e);
    }
    return states;
}

inline std::string describe(const State& s) {
    return "page " + std::to_string(s.page) + ", orientation " + std::to_string(s.orientation) +
           ", factor " + std::to_string(s.factor) + ", scroll " + std::to_string(s.row) + "," +
           std::to_string(s.column) + (s.from_copy ? ", from the work file" : "");
}

}  // namespace nxview_pages_test
