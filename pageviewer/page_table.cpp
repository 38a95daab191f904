// The DCX page table and the PCX page header.
#include "fileaccess/slot.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"

namespace {

int32_t read_le32(int slot, int* got) {
    uint8_t b[4] = {0, 0, 0, 0};
    *got = slot_read(slot, b, 4);
    // A short read leaves the missing bytes 0.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                   uint32_t(b[3]) << 24);
}

void seek_to(int slot, int32_t offset) {
    int32_t position = offset;
    slot_seek(slot, 0, &position);
}

uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The page refused: no rows, no pixels. Viewers show it as an empty page.
void refuse_page(int16_t* row_width, int16_t* row_count) {
    page_decoder.row_width = 0;
    page_decoder.kept_width = 0;
    page_decoder.row_count = 0;
    page_decoder.row_index = 0;
    *row_width = 0;
    *row_count = 0;
}

} // namespace

int is_dcx_file(int slot) {
    int got = 0;
    const int32_t magic = read_le32(slot, &got);
    seek_to(slot, 0);
    return got == 4 && magic == dcx_magic_number ? 1 : 0;
}

int16_t dcx_page_count(int slot) {
    int got = 0;
    seek_to(slot, 0);
    if (read_le32(slot, &got) != dcx_magic_number || got != 4) return 0;
    int16_t count = 0;
    while (count < dcx_max_pages) {
        // An entry cut short by the end of the file ends the table like a 0:
        // its missing bytes would make up an offset no writer stored.
        if (read_le32(slot, &got) == 0 || got != 4) break;
        ++count;
    }
    return count;
}

void read_page_header(int slot, int16_t* row_width, int16_t* row_count) {
    uint8_t header[page_header_size];
    // A header cut short by the end of the file is refused as a whole: its
    // sizes would be partly zero fill and mean nothing.
    if (slot_read(slot, header, page_header_size) != page_header_size) {
        refuse_page(row_width, row_count);
        return;
    }
    const int16_t ymin = int16_t(le16(header + 6));
    const int16_t ymax = int16_t(le16(header + 10));
    const uint8_t planes = header[65];
    const uint16_t bytes_per_line = le16(header + 66);
    // The planes of a row are not separated: a row of several planes is one
    // long 1-bit row of NPlanes × BytesPerLine bytes (16-bit product).
    const uint16_t width = uint16_t(planes * bytes_per_line);
    // Ymax below Ymin (or a count past 32767) is no page at all. The count is
    // worked out in full before it is narrowed: a 16-bit difference wraps, so
    // Ymax far below Ymin would give a positive count of rows.
    const int rows = int(ymax) - int(ymin) + 1;
    const int16_t count = rows < 0 || rows > 32767 ? int16_t(0) : int16_t(rows);
    page_decoder.row_width = width;
    // Rows wider than the 250-byte row buffer are cut to their first 250
    // bytes (2000 pixels): the whole stored row is still decoded, so the next
    // row starts in the right place, but only its head is kept.
    page_decoder.kept_width =
        width > page_row_buffer_size ? int16_t(page_row_buffer_size) : int16_t(width);
    page_decoder.row_count = count;
    page_decoder.row_index = 0;
    *row_width = page_decoder.kept_width;
    *row_count = count;
}

void open_dcx_page(int slot, int16_t page, int16_t* row_width, int16_t* row_count) {
    page_decoder.undecoded = 0;
    page_decoder.fill = 0;
    if (page < 0 || page >= dcx_max_pages) {
        refuse_page(row_width, row_count);
        return;
    }
    seek_to(slot, 4 + 4 * int32_t(page));
    int got = 0;
    const int32_t offset = read_le32(slot, &got);
    if (got != 4) {
        refuse_page(row_width, row_count);
        return;
    }
    seek_to(slot, offset);
    read_page_header(slot, row_width, row_count);
}
