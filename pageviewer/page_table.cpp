// The DCX page table and the PCX page header.
#include <bit>
#include <cstddef>

#include "fileaccess/slot.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"

namespace {

static_assert(std::endian::native == std::endian::little,
              "the PCX header is read straight from its little-endian bytes");

// The 128-byte PCX header of a page, laid out byte for byte as it is stored.
// The decoder uses the rows (Ymin to Ymax) and the row width (NPlanes ×
// BytesPerLine); nothing else is examined, not even the manufacturer and
// encoding bytes.
struct PcxHeader {
    uint8_t manufacturer;     //   0  10 in PCX files
    uint8_t version;          //   1
    uint8_t encoding;         //   2  1 = run-length
    uint8_t bits_per_pixel;   //   3
    int16_t xmin, ymin;       //   4
    int16_t xmax, ymax;       //   8
    uint16_t hdpi, vdpi;      //  12
    uint8_t colour_map[48];   //  16
    uint8_t reserved;         //  64
    uint8_t planes;           //  65
    uint16_t bytes_per_line;  //  66
    uint16_t palette_info;    //  68
    uint16_t screen_width;    //  70
    uint16_t screen_height;   //  72
    uint8_t filler[54];       //  74
};

static_assert(sizeof(PcxHeader) == page_header_size);
static_assert(offsetof(PcxHeader, ymin) == 6);
static_assert(offsetof(PcxHeader, ymax) == 10);
static_assert(offsetof(PcxHeader, planes) == 65);
static_assert(offsetof(PcxHeader, bytes_per_line) == 66);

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
    PcxHeader header;
    // A header cut short by the end of the file is refused as a whole: its
    // sizes would be partly zero fill and mean nothing.
    if (slot_read(slot, &header, page_header_size) != page_header_size) {
        refuse_page(row_width, row_count);
        return;
    }
    // The planes of a row are not separated: a row of several planes is one
    // long 1-bit row of NPlanes × BytesPerLine bytes (16-bit product).
    const uint16_t width = uint16_t(header.planes * header.bytes_per_line);
    // Ymax below Ymin (or a count past 32767) is no page at all. The count is
    // worked out in full before it is narrowed: a 16-bit difference wraps, so
    // Ymax far below Ymin would give a positive count of rows.
    const int rows = int(header.ymax) - int(header.ymin) + 1;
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
