// Text restore: the cells of each text-row record go back into text memory
// exactly as the capture found them, attributes untranslated.
#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "capture/capture_restore.h"
#include "capture/capture_state.h"
#include "screen/display.h"
#include "screen/platform.h"

namespace {

// One row of cells as read_text_row delivers it: at most 202 cells, of
// which write_cells places the first 80.
struct TextRestore {
    uint8_t cells[text_row_bytes_max];
};

TextRestore text_restore;

} // namespace

bool restore_text_screen() {
    const int rows = capture_state.rows;
    int cells = 0;
    // Every record is read even when its row is off the screen or a record
    // before it was bad: a bad record costs only its own row.
    for (int row = 0; row < rows; ++row) {
        cells = read_text_row(text_restore.cells);
        if (row < display.rows) {
            write_cells(text_restore.cells, row, 1, 0, cells);
        }
    }
    return cells > 0;
}
