/*
 * Builds a capture in memory as a stream of records, each a type word, a length word and a body,
 * with words stored low byte first. The encoders write the leading records, then pass rows through
 * one CaptureWriter, whose byte vector grows by appending and whose row history decides whether a
 * plane row is packed or only referred to. That history changes with each new row, so plane rows
 * must be written in the order in which they will be read. The remaining functions fill in the
 * state and colours beforehand, or scramble, pad and store the finished bytes.
 */
#include "tools/capture_writer.h"

#include "fileaccess/scramble.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t run_escape = 0xF7;
// The count takes one byte in the triple, so pack_row splits longer runs here.
constexpr int run_max = 255;

void put_word(std::vector<uint8_t>* out, int value) {
    out->push_back(uint8_t(value & 0xFF));
    out->push_back(uint8_t((value >> 8) & 0xFF));
}

// A run of count copies of value: a triple when it is long enough to pay or
// when the value is the escape itself (so the reader never takes a data
// byte for the escape), else the bytes themselves.
void flush_run(std::vector<uint8_t>* out, uint8_t value, int count) {
    // Two bytes 0x41 stay 41 41, as a triple would be longer, while a lone 0xF7 becomes F7 01 F7.
    if (count < 3 && value != run_escape) {
        out->insert(out->end(), size_t(count), value);
    } else {
        out->push_back(run_escape);
        out->push_back(uint8_t(count));
        out->push_back(value);
    }
}

}  // namespace

// Both sums wrap at 256. Since b adds up the running a, it also depends on the order of the bytes,
// which a alone does not.
uint16_t row_checksum(const uint8_t* bytes, int n) {
    uint8_t a = 0;
    uint8_t b = 0;
    for (int i = 0; i < n; ++i) {
        a = uint8_t(a + bytes[i]);
        b = uint8_t(b + a);
    }
    return uint16_t(b * 256 + a);
}

// Starts with an empty run of 0, so a row that begins with another byte flushes nothing first, and
// n = 0 gives an empty result.
std::vector<uint8_t> pack_row(const uint8_t* row, int n) {
    std::vector<uint8_t> out;
    uint8_t value = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (row[i] == value) {
            ++count;
            // The value is kept and only the count starts again, so 300 zeros give F7 FF 00 here
            // and F7 2D 00 for the remaining 45.
            if (count == run_max) {
                out.push_back(run_escape);
                out.push_back(uint8_t(run_max));
                out.push_back(value);
                count = 0;
            }
        } else {
            flush_run(&out, value, count);
            value = row[i];
            count = 1;
        }
    }
    // The loop flushes a run when the value changes, so the last run is still pending here.
    flush_run(&out, value, count);
    return out;
}

// The body is copied as it lies in memory, so a struct passed here must already have the layout of
// the file. The length must fit the 16-bit word in the head.
void write_record(CaptureWriter* writer, int16_t type, const void* body, int length) {
    put_word(&writer->bytes, type);
    put_word(&writer->bytes, length);
    const auto* bytes = static_cast<const uint8_t*>(body);
    writer->bytes.insert(writer->bytes.end(), bytes, bytes + length);
}

void write_leading_records(CaptureWriter* writer, const CaptureState& state,
                           const CaptureColours& colours, const char* description) {
    CaptureHeader header{};
    header.mark = capture_header_mark;
    // Copying one byte less than the field holds leaves the last zero of the cleared header in
    // place, so a long description is cut but still terminated.
    std::strncpy(header.description, description, sizeof header.description - 1);
    write_record(writer, record_header, &header, capture_header_size);
    write_record(writer, record_state, &state, capture_state_size);
    // The map has at most 256 entries: 4 bits give 16, and 8 bits or more give 256.
    int bits = state.bits_per_pixel > 8 ? 8 : state.bits_per_pixel;
    write_record(writer, record_colour_map, colours.colour_map, 1 << bits);
    write_record(writer, record_palette, colours.palette, palette_size);
    write_record(writer, record_dac, colours.dac, dac_size);
}

void write_plane_row(CaptureWriter* writer, const uint8_t* row, int pixels) {
    if (pixels > capture_row_pixels_max) {
        pixels = capture_row_pixels_max;
    }
    // 12 pixels take 2 bytes. The spare low bits of the last byte enter the checksum and the
    // comparison, so the caller must keep them constant; plane_row clears them.
    int n = (pixels + 7) / 8;
    uint16_t checksum = row_checksum(row, n);
    RowHistory& history = writer->history;
    for (int e = 0; e < row_history_entries; ++e) {
        // Different rows can share a checksum, so it only rules entries out cheaply; the length
        // and the bytes themselves decide.
        if (history.entries[e].checksum == checksum && history.entries[e].length == n &&
            std::memcmp(history.rows[e], row, size_t(n)) == 0) {
            // The body is three words, hence length 6, and the last one is the index of the
            // matching entry. A repeat leaves the history as it is.
            put_word(&writer->bytes, record_repeat_row);
            put_word(&writer->bytes, 6);
            put_word(&writer->bytes, pixels);
            put_word(&writer->bytes, checksum);
            put_word(&writer->bytes, e);
            return;
        }
    }
    // A new row overwrites the entry at next, which then steps round the ring. The reader has to
    // do the same for each packed row, or the index in a later repeat record would point to a
    // different row.
    int next = history.next;
    std::memcpy(history.rows[next], row, size_t(n));
    history.entries[next].checksum = checksum;
    history.entries[next].length = int16_t(n);
    history.next = int16_t((next + 1) % row_history_entries);

    std::vector<uint8_t> packed = pack_row(row, n);
    put_word(&writer->bytes, record_packed_row);
    put_word(&writer->bytes, 4 + int(packed.size()));
    put_word(&writer->bytes, pixels);
    put_word(&writer->bytes, checksum);
    writer->bytes.insert(writer->bytes.end(), packed.begin(), packed.end());
}

void write_text_row(CaptureWriter* writer, const uint8_t* cells, int count) {
    write_record(writer, record_text_row, cells, 2 * count);
}

void plane_row(const uint8_t* pixels, int width, int plane, uint8_t* row) {
    // The loop only sets bits, so the row, with its padding bits, must be cleared first. Pixel 10
    // sets 0x20 in byte 1.
    std::memset(row, 0, size_t((width + 7) / 8));
    for (int x = 0; x < width; ++x) {
        if ((pixels[x] >> plane) & 1) {
            row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
}

std::vector<uint8_t> encode_graphics_capture(const CaptureState& state,
                                             const CaptureColours& colours,
                                             const uint8_t* pixels) {
    CaptureWriter writer;
    write_leading_records(&writer, state, colours, "SCR-DUMP");
    uint8_t row[capture_row_bytes_max + 1];
    int width = state.width > capture_row_pixels_max ? capture_row_pixels_max : state.width;
    for (int y = 0; y < state.height; ++y) {
        // The step between lines uses the full state width even when the row written is clipped to
        // the maximum.
        const uint8_t* line = pixels + size_t(y) * size_t(state.width);
        // Planes go out from the lowest bit up and share one history, so a row can also repeat a
        // row of another plane.
        for (int p = 0; p < state.bits_per_pixel; ++p) {
            plane_row(line, width, p, row);
            write_plane_row(&writer, row, width);
        }
    }
    return writer.bytes;
}

std::vector<uint8_t> encode_text_capture(const CaptureState& state,
                                         const CaptureColours& colours,
                                         const uint8_t* cells) {
    CaptureWriter writer;
    write_leading_records(&writer, state, colours, "SCR-DUMP");
    for (int r = 0; r < state.rows; ++r) {
        write_text_row(&writer, cells + size_t(r) * size_t(state.columns) * 2, state.columns);
    }
    return writer.bytes;
}

// Fields not set here keep their values, so the caller should fill in defaults first. Text gets 4
// bits whatever was passed in, and 80 by 25 is set for graphics as well.
void capture_state_for_group(int group, int width, int height, int bits_per_pixel,
                             CaptureState* state) {
    state->adapter_group = uint8_t(group);
    bool text = group == 2 || group == 3;
    state->kind = text ? capture_kind_text : capture_kind_graphics;
    state->text_flag = text ? 1 : 0;
    state->width = int16_t(width);
    state->height = int16_t(height);
    state->view_width = int16_t(width);
    state->view_height = int16_t(height);
    state->bits_per_pixel = uint8_t(text ? 4 : bits_per_pixel);
    state->columns = 80;
    state->rows = 25;
}

bool capture_state_for_screen_type(int screen_type, CaptureState* state) {
    struct Screen {
        uint8_t group;
        int16_t width;
        int16_t height;
        uint8_t bits;
    };
    // Indexed by screen type 1 to 13: the capture that is shown in that type.
    static const Screen screens[14] = {
        {0, 0, 0, 0},
        {2, 720, 350, 4},   // 1 monochrome text
        {3, 640, 200, 4},   // 2 colour text
        {1, 720, 348, 1},   // 3 Hercules page 0
        {1, 720, 348, 1},   // 4 Hercules page 1
        {0, 640, 350, 4},   // 5 EGA 16 colours
        {0, 640, 350, 2},   // 6 EGA 4 colours
        {0, 320, 200, 4},   // 7 EGA 320 x 200
        {0, 640, 200, 4},   // 8 EGA 640 x 200
        {0, 640, 350, 1},   // 9 EGA 2 colours
        {0, 640, 480, 4},   // 10 VGA 16 colours
        {4, 320, 200, 8},   // 11 VGA 256 colours
        {5, 640, 200, 1},   // 12 CGA 2 colours
        {5, 320, 200, 2},   // 13 CGA 4 colours
    };
    // Entry 0 is a filler that lets the type index the table directly. A number out of range
    // leaves *state untouched.
    if (screen_type < 1 || screen_type > 13) {
        return false;
    }
    const Screen& s = screens[screen_type];
    capture_state_for_group(s.group, s.width, s.height, s.bits, state);
    return true;
}

void default_text_colours(CaptureColours* colours) {
    static const uint8_t palette[palette_size] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    // The colour map is not set here and stays as the caller left it.
    std::memcpy(colours->palette, palette, sizeof palette);
    std::memset(colours->dac, 0, sizeof colours->dac);
    // The first 64 DAC registers hold the 64 EGA colours, as after a mode set.
    for (int i = 0; i < 64; ++i) {
        // Each colour has a bit worth 42 and a bit worth 21, which add up to 63 at most. Palette
        // entry 6 is 0x14, bits 2 and 4, so its red is 42, green 21 and blue 0.
        colours->dac[3 * i + 0] = uint8_t(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
        colours->dac[3 * i + 1] = uint8_t(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
        colours->dac[3 * i + 2] = uint8_t(((i >> 0) & 1) * 42 + ((i >> 3) & 1) * 21);
    }
}

std::vector<uint8_t> scrambled_copy(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out(plain.size());
    scramble_set_write_key(scramble_key());
    if (!plain.empty()) {
        scramble_bytes(plain.data(), out.data(), int(plain.size()));
    }
    return out;
}

std::vector<uint8_t> place_in_window(const std::vector<uint8_t>& data, uint32_t before,
                                     uint32_t after, uint8_t pad) {
    std::vector<uint8_t> out(size_t(before), pad);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), size_t(after), pad);
    return out;
}

bool write_bytes_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    bool ok = written == bytes.size();
    // Closing writes out what is still buffered, so a full disk may show up only here and the
    // result has to count.
    if (std::fclose(f) != 0) {
        ok = false;
    }
    if (!ok) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
    }
    return ok;
}

bool read_bytes_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end and on an error, so the stream is asked which it was before
    // it is closed. After an error *bytes holds what was read up to then.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        *error = "cannot read " + path;
    }
    return ok;
}
