// Painting the view from a work file: one screen line per pass (a screen row
// upright or upside down, a screen column when turned), each screen pixel the
// OR of a block of stored pixels, inverted so that ink shows in colour 0 on
// paper in colour 15. Stored rows are read strictly forward from where the
// caller put the file; turned and upside-down views are painted from the
// right or bottom edge so that reading forward matches the turned picture.
#pragma once

#include <climits>
#include <cstdint>

enum : int {
    view_line_bytes_max = 100, // one screen row or column
};

struct ViewDraw {
    // One spare byte behind each: the bit-run copy and the mirror may set
    // bits in the byte after a row's last one, and read the byte after it.
    uint8_t line[view_line_bytes_max + 1]; // the output line
    uint8_t work_row[300 + 1];             // one stored row, for fetch_work_row
};

// Clears both buffers. For test fixtures.
void view_draw_reset();

// Paints the whole view from the virtual file, which stands at the first
// stored row the view needs (first_source_row); first_pixel is the first
// pixel of each stored row it needs (first_source_pixel). zx and zy are the
// horizontal and vertical reduction factors, orientation 0 to 3, pane an
// entry of the pane table. Stops after the line during which a key came to
// be waiting; the rest of the view keeps what it showed. rows_left is the
// number of stored rows the image has from the first one on (its row count
// less first_source_row): bytes a file holds behind its last row are no part
// of the image, and lines that would show them are painted as where the
// file ends. Without it, the painting reads to the end of the file.
void draw_view(int file, int16_t first_pixel, int16_t zx, int16_t zy, int16_t bytes_per_row,
               int16_t orientation, int16_t pane, int32_t rows_left = INT32_MAX);

// How one painting walks the view, shared by the painting from a work file
// and the painting from a DCX page: the factor along a stored row, the
// stored rows per screen line, the size of a screen line, and the lines from
// start to end (exclusive) by step. Turned and upside-down views start at the
// right or bottom edge, or where the image ends when it is smaller than the
// view.
struct LinePlan {
    int16_t along;       // factor along a stored row
    int16_t group;       // stored rows per screen line
    int16_t line_pixels; // pixels of a screen line
    int16_t line_bytes;
    int16_t start;
    int16_t end;
    int16_t step;
};

struct Pane;

// The factors the keys offer are 1 to 8; anything else would divide by zero
// or ask more input bytes per output byte than a line's buffers hold, so a
// painting takes the nearest of them.
inline int16_t usable_factor(int16_t f) {
    if (f < 1) return 1;
    return f > 8 ? int16_t(8) : f;
}

// The plan for factors 1 to 8, the orientation and the pane's oriented size.
LinePlan plan_view_lines(int16_t zx, int16_t zy, int16_t orientation, const Pane& p);

// Clears what no line of the plan paints: the rows under an upside-down image
// that is shorter than the view, and the whole view before a turned one.
void clear_beside_image(const LinePlan& plan, int16_t orientation);

// Draws the output line (view_draw.line, out_pixels reduced and complemented
// pixels) as screen line `line`: upright into the row strip, upside down
// mirrored, turned as a column of the view.
void put_view_line(const LinePlan& plan, int16_t orientation, int16_t line, int16_t out_pixels);

// Pane 0 from the image size (rows and columns exchanged for orientations 1
// and 2), one pane, total rows, and the view size from the screen size.
void set_image_size(int16_t orientation, int16_t rows, int16_t bytes_per_row);

// Reads the next stored row of bytes_per_row bytes and ORs count pixels of it
// from first_pixel on into destination (fewer when the row ends first), which
// the caller has cleared. When the file has no more data the row counts as
// empty and *end_of_data is set. Returns the pixels delivered.
int16_t fetch_work_row(int file, uint8_t* destination, int16_t count, int16_t first_pixel,
                       int16_t bytes_per_row, int16_t* end_of_data);
