// For the tests of the single-image viewer: test images, their work files,
// and the view a screen must show, worked out here from the stored image
// alone, pixel by pixel, with the orientation table:
//
//   code  key  shown at (u, v)              oriented size
//   0     F5   (x, y)                       W x H
//   1     F4   (H - 1 - y, x)               H x W
//   2     F3   (y, W - 1 - x)               H x W
//   3     F2   (W - 1 - x, H - 1 - y)       W x H
//
// A screen pixel is black (colour 0) when any stored pixel of its block is
// ink and white (colour 15) when none is; where no block of the image falls
// the view is black, as the painting clears it with colour 0.
//
// Blocks: the viewer reads whole stored rows forward and takes factor pixels
// along a row for each screen pixel, factor rows for each screen line.
// Along a stored row only whole blocks are shown; a group of rows cut short by
// the end of the image shows the rows it has. Where the image is smaller than
// the view, the painting of a turned or upside-down view starts at the stored
// image's first row or pixel, so there the blocks line up with the stored
// image's start, which is the oriented image's far edge.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace view_model {

// A stored 1-bit image: bytes_per_row × 8 pixels per row, 1 = ink.
struct Image {
    int bytes_per_row = 0;
    int rows = 0;
    std::vector<uint8_t> data; // the stored rows, top first
    int width() const { return bytes_per_row * 8; }
    bool ink(int x, int y) const {
        return (data[size_t(y) * size_t(bytes_per_row) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
};

// Sparse ink whose density changes from tile to tile, a frame of thin lines
// around the image and a diagonal: a block shifted by one pixel or one row
// shows differently somewhere.
inline Image test_image(int bytes_per_row, int rows, uint32_t seed) {
    Image img;
    img.bytes_per_row = bytes_per_row;
    img.rows = rows;
    img.data.assign(size_t(bytes_per_row) * size_t(rows), 0);
    const int w = img.width();
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const int tile = (x / 37 + y / 29) % 7;
            const uint32_t per_mille = tile == 0 ? 0 : tile == 1 ? 400 : uint32_t(tile * 6);
            bool ink = (state >> 8) % 1000 < per_mille;
            ink = ink || x == 0 || y == 0 || x == w - 1 || y == rows - 1 || x == y;
            if (ink)
                img.data[size_t(y) * size_t(bytes_per_row) + size_t(x / 8)] |=
                    uint8_t(0x80 >> (x % 8));
        }
    }
    return img;
}

// The work file: "workfile", bytes per row and row count (little-endian), the
// last byte 1, then the rows.
inline std::vector<uint8_t> work_file(const Image& img) {
    std::vector<uint8_t> f = {'w', 'o', 'r', 'k', 'f', 'i', 'l', 'e'};
    f.push_back(uint8_t(img.bytes_per_row));
    f.push_back(uint8_t(img.bytes_per_row >> 8));
    f.push_back(uint8_t(img.rows));
    f.push_back(uint8_t(img.rows >> 8));
    f.push_back(1);
    f.insert(f.end(), img.data.begin(), img.data.end());
    return f;
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The image as the orientation shows it, with a table of ink counts so that
// a block's OR is one look-up.
struct Oriented {
    int width = 0;              // columns u
    int height = 0;             // rows v
    std::vector<uint32_t> sums; // (width + 1) × (height + 1), sums[v][u] = ink above and left

    Oriented(const Image& img, int orientation) {
        const int w = img.width(), h = img.rows;
        const bool sideways = orientation == 1 || orientation == 2;
        width = sideways ? h : w;
        height = sideways ? w : h;
        sums.assign(size_t(width + 1) * size_t(height + 1), 0);
        for (int v = 0; v < height; ++v) {
            uint32_t row = 0;
            for (int u = 0; u < width; ++u) {
                int x = u, y = v; // the stored pixel shown at (u, v)
                switch (orientation) {
                case 1:
                    x = v;
                    y = h - 1 - u;
                    break;
                case 2:
                    x = w - 1 - v;
                    y = u;
                    break;
                case 3:
                    x = w - 1 - u;
                    y = h - 1 - v;
                    break;
                default:
                    break;
                }
                row += img.ink(x, y) ? 1 : 0;
                at(u + 1, v + 1) = at(u + 1, v) + row;
            }
        }
    }
    uint32_t& at(int u, int v) { return sums[size_t(v) * size_t(width + 1) + size_t(u)]; }
    uint32_t get(int u, int v) const { return sums[size_t(v) * size_t(width + 1) + size_t(u)]; }
    bool any_ink(int u0, int u1, int v0, int v1) const {
        return get(u1, v1) - get(u0, v1) - get(u1, v0) + get(u0, v0) != 0;
    }
};

// The oriented extent [lo, hi) that screen position i shows along one axis,
// or false when it shows none. extent: the oriented size along the axis;
// factor, scroll (clamped), count: the view's pixels along the axis.
// along_row: the axis runs along the stored rows (only whole blocks);
// otherwise it steps through stored rows (a cut group shows what it has).
// reversed: the oriented axis runs against the stored order.
inline bool block_on_axis(int i, int extent, int factor, int scroll, int count, bool along_row,
                          bool reversed, int* lo, int* hi) {
    const int covered = factor * count;
    // The first stored row or pixel the view needs, in stored order.
    int first = reversed ? extent - scroll - covered : scroll;
    if (first < 0) first = 0;
    if (along_row) {
        int blocks = (extent - first) / factor;
        if (blocks > count) blocks = count;
        if (blocks < 0) blocks = 0;
        if (i >= blocks) return false;
        const int k = reversed ? blocks - 1 - i : i; // the block's place in stored order
        const int s0 = first + k * factor;
        *lo = reversed ? extent - s0 - factor : s0;
        *hi = *lo + factor;
        return true;
    }
    // Lines: painted from the far edge when reversed, starting where the
    // image ends if it is shorter than the view.
    int k = i;
    if (reversed) {
        int start = count - 1;
        if (covered > extent) start = (extent - 1) / factor;
        if (i > start) return false;
        k = start - i;
    }
    const int s0 = first + k * factor;
    if (s0 >= extent) return false;
    const int s1 = s0 + factor < extent ? s0 + factor : extent;
    *lo = reversed ? extent - s1 : s0;
    *hi = reversed ? extent - s0 : s1;
    return true;
}

// 1 for white, 0 for black, view_width × view_height pixels, row by row.
inline std::vector<uint8_t> expected_view(const Oriented& o, int orientation, int factor,
                                          int scroll_row, int scroll_column, int view_width,
                                          int view_height) {
    const bool sideways = orientation == 1 || orientation == 2;
    // Per screen axis: does it run along the stored rows, and against them?
    const bool u_along = !sideways, v_along = sideways;
    const bool u_reversed = orientation == 1 || orientation == 3;
    const bool v_reversed = orientation == 2 || orientation == 3;
    std::vector<int> u_lo(static_cast<size_t>(view_width), 0);
    std::vector<int> u_hi(static_cast<size_t>(view_width), 0);
    std::vector<bool> u_ok(static_cast<size_t>(view_width), false);
    for (int x = 0; x < view_width; ++x) {
        int lo = 0, hi = 0;
        u_ok[size_t(x)] = block_on_axis(x, o.width, factor, scroll_column, view_width, u_along,
                                        u_reversed, &lo, &hi);
        u_lo[size_t(x)] = lo;
        u_hi[size_t(x)] = hi;
    }
    std::vector<uint8_t> view(size_t(view_width) * size_t(view_height), 0);
    for (int y = 0; y < view_height; ++y) {
        int v0 = 0, v1 = 0;
        if (!block_on_axis(y, o.height, factor, scroll_row, view_height, v_along, v_reversed, &v0,
                           &v1)) {
            continue;
        }
        for (int x = 0; x < view_width; ++x) {
            if (!u_ok[size_t(x)]) continue;
            view[size_t(y) * size_t(view_width) + size_t(x)] =
                o.any_ink(u_lo[size_t(x)], u_hi[size_t(x)], v0, v1) ? 0 : 1;
        }
    }
    return view;
}

// The view's pixels of a screen: 1 where the screen is not black.
inline std::vector<uint8_t> frame_view(const pc::Frame& frame, int view_width, int view_height) {
    std::vector<uint8_t> view(size_t(view_width) * size_t(view_height), 0);
    for (int y = 0; y < view_height; ++y) {
        for (int x = 0; x < view_width; ++x) {
            const size_t at = (size_t(y) * frame.width + size_t(x)) * 3;
            view[size_t(y) * size_t(view_width) + size_t(x)] =
                (frame.rgb[at] | frame.rgb[at + 1] | frame.rgb[at + 2]) != 0 ? 1 : 0;
        }
    }
    return view;
}

// Equal, or where and how often they differ, rows first_row .. last_row.
inline testing::AssertionResult same_view(const std::vector<uint8_t>& expected,
                                          const std::vector<uint8_t>& actual, int view_width,
                                          int first_row = 0, int last_row = -1) {
    const int rows = int(expected.size()) / view_width;
    if (last_row < 0) last_row = rows - 1;
    long wrong = 0;
    std::string where;
    for (int y = first_row; y <= last_row; ++y) {
        for (int x = 0; x < view_width; ++x) {
            const size_t at = size_t(y) * size_t(view_width) + size_t(x);
            if (expected[at] == actual[at]) continue;
            if (++wrong <= 5) {
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ": want " +
                         (expected[at] ? "white" : "black") + ")";
            }
        }
    }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels differ, first at" << where;
}

// What the viewer should be showing, kept by the test from the keys alone.
struct Expected {
    int orientation = 0;
    int factor = 1;
    int row = 0;
    int column = 0;
};

// The viewer's rules worked out again from the keys: factor keys keep the
// position, orientation keys reset it, steps are a twentieth of the covered
// extent (all of it with Shift), and the position is clamped before each
// painting to 0 .. extent - covered.
struct Rules {
    int stored_width, stored_rows, view_width, view_height;
    Expected e;
    int rows() const { return e.orientation % 3 == 0 ? stored_rows : stored_width; }
    int columns() const { return e.orientation % 3 == 0 ? stored_width : stored_rows; }
    void clamp() {
        const int last_row = std::max(0, rows() - e.factor * view_height);
        const int last_column = std::max(0, columns() - e.factor * view_width);
        e.row = std::clamp(e.row, 0, last_row);
        e.column = std::clamp(e.column, 0, last_column);
    }
    void key(const std::string& k) {
        const int covered_rows = e.factor * view_height, covered_columns = e.factor * view_width;
        if (k.size() == 1 && std::strchr("12348", k[0]))
            e.factor = k[0] - '0';
        else if (k == "F5" || k == "F4" || k == "F3" || k == "F2") {
            e.orientation = k == "F5" ? 0 : k == "F4" ? 1 : k == "F3" ? 2 : 3;
            e.row = e.column = 0;
        } else if (k == "Home" || k == "Ctrl+Home")
            e.row = e.column = 0;
        else if (k == "End" || k == "Ctrl+End")
            e.row = rows() - covered_rows;
        else if (k == "Down")
            e.row += covered_rows / 20;
        else if (k == "Up")
            e.row -= covered_rows / 20;
        else if (k == "Shift+Down" || k == "PgDn")
            e.row += covered_rows;
        else if (k == "Shift+Up" || k == "PgUp")
            e.row -= covered_rows;
        else if (k == "Right")
            e.column += covered_columns / 20;
        else if (k == "Left")
            e.column -= covered_columns / 20;
        else if (k == "Shift+Right")
            e.column += covered_columns;
        else if (k == "Shift+Left")
            e.column -= covered_columns;
        clamp();
    }
};

inline std::vector<std::string> split(const std::string& script) {
    std::vector<std::string> keys;
    size_t at = 0;
    while (at <= script.size()) {
        size_t comma = script.find(',', at);
        if (comma == std::string::npos) comma = script.size();
        if (comma > at) keys.push_back(script.substr(at, comma - at));
        at = comma + 1;
    }
    return keys;
}

// Every factor under every orientation, each once, and then some scrolling
// in each orientation.
inline const char* const every_view_keys =
    "2,3,4,8,F4,1,2,3,4,F3,1,2,3,8,F2,1,2,3,4,"
    "F5,2,End,Right*3,F4,3,Down*4,Shift+Right,F3,1,PgDn,Right*7,F2,4,Down*2,Right";

inline std::vector<std::string> expand(const std::string& script) {
    std::vector<std::string> keys;
    for (const std::string& k : split(script)) {
        const size_t star = k.find('*');
        if (star == std::string::npos) {
            keys.push_back(k);
            continue;
        }
        for (int i = std::stoi(k.substr(star + 1)); i > 0; --i)
            keys.push_back(k.substr(0, star));
    }
    return keys;
}

// The state after each key of the script, the start first: what the screen
// shows at each wait.
inline std::vector<Expected> expected_states(const std::string& script, int stored_width,
                                             int stored_rows, int view_width, int view_height) {
    Rules rules{stored_width, stored_rows, view_width, view_height, {}};
    std::vector<Expected> states{rules.e};
    for (const std::string& k : expand(script)) {
        rules.key(k);
        states.push_back(rules.e);
    }
    return states;
}

} // namespace view_model
