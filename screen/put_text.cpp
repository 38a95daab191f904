#include "screen/display.h"
#include "screen/graphics_text.h"
#include "screen/platform.h"
#include "screen/window.h"

namespace {

constexpr int text_columns = 80;

// The one routine put_text hands its text to.
struct TextOutput {
    text_writer writer;
};
TextOutput text_output{put_text_display};

}  // namespace

void put_text(const char* text, int row, int col, int length, uint8_t attribute) {
    text_output.writer(text, row, col, length, attribute);
}

void set_text_writer(text_writer writer) {
    text_output.writer = writer != nullptr ? writer : put_text_display;
}

void put_text_display(const char* text, int row, int col, int length, uint8_t attribute) {
    if (length == 0) {
        return;
    }
    if (display.display_class == display_text) {
        // write_text does not clip: a line is cut at the right edge here.
        if (col + length > text_columns) {
            length = text_columns - col;
        }
        if (length <= 0) {
            return;
        }
        write_text(text, row, col, length, attribute);
    } else if (display.display_class == display_graphics) {
        draw_graphics_text(row, col, text, length, attribute);
    }
}
