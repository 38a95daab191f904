// Hostile files through the built nxview on every adapter: the corrupt
// records of the capture reader's own hostile table, placed in whole captures,
// and capture states whose sizes, planes or kinds no capture utility writes.
// Every run must end by itself, with status 0 or the screen-type status, and
// in the sanitizer build without a report.
#include "viewer/nxview_test_support.h"

#include "capture/capture_test_support.h"
#include "viewer/display_select.h"

namespace nxview_test {
namespace {

using capture_test::Bytes;

// One test input: the file's whole contents, and the name that a failure message prints to tell
// which case broke.
struct Hostile {
    std::string name;
    std::vector<uint8_t> file;
};

// Header and state record of a capture.
Bytes capture_start(const CaptureState& state) {
    // The state goes in as the raw bytes of the struct, so this works only while CaptureState in
    // memory has the layout and byte order of the record in the file.
    Bytes b;
    b.header();
    b.head(record_state, capture_state_size);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&state);
    b.b.insert(b.b.end(), raw, raw + capture_state_size);
    return b;
}

// rows packed rows of pixels pixels each, all bits set.
Bytes rows_of(int rows, int pixels) {
    Bytes b;
    const int bytes = (pixels + 7) / 8;
    for (int i = 0; i < rows; ++i) {
        // The body is two words, pixels and checksum, then one run of three bytes: 0xF7, a count,
        // the value. 640 pixels give 80 bytes, so F7 50 FF. The count is a single byte, so rows
        // over 2040 pixels would wrap.
        b.head(record_packed_row, 4 + 3).word(pixels).word(0).bytes({0xF7, bytes & 0xFF, 0xFF});
    }
    return b;
}

// The leading records of the reader's hostile table: records longer than
// their store, a negative length, a record cut short.
void leading_record_cases(std::vector<Hostile>* out) {
    const CaptureState shown = state_for_type(screen_ega_640x200x16);
    for (const capture_test::OversizedRecord& c : capture_test::oversized_records) {
        Bytes b = capture_start(shown);
        // The body is as long as its head says: 0x21 up to the size of the store, 0x5A for the
        // excess, so the two parts can be told apart in a dump. The subtraction needs length to be
        // at least store_size, or the fill count turns huge.
        b.head(c.type, c.length).fill(size_t(c.store_size), 0x21);
        b.fill(size_t(c.length - c.store_size), 0x5A);
        // Well-formed records follow, so a reader that steps over the excess still has a palette
        // and four rows to go on with.
        b.head(record_palette, 16).fill(16, 0x0C);
        b.append(rows_of(4, 640).b);
        out->push_back({c.name, b.b});
    }
    Bytes negative = capture_start(shown);
    negative.head(record_dac, -2).fill(16, 0x5A);
    out->push_back({"a leading record with a negative length", negative.b});
    Bytes cut;
    // Built by hand because capture_start writes a complete state: here the head announces 180
    // bytes and 20 follow.
    cut.header().head(record_state, 180).fill(20, 0x01);
    out->push_back({"a state record cut short by the end of the file", cut.b});
    Bytes header_only;
    header_only.header();
    out->push_back({"a header and nothing else", header_only.b});
}

// The record chains below keep one record to a line.
// clang-format off

// The plane-row contents of the reader's hostile table.
std::vector<std::pair<std::string, Bytes>> row_contents() {
    // These are only the records after the state; content_cases puts a header and a state in front
    // of each.
    std::vector<std::pair<std::string, Bytes>> c;
    // 1600 pixels fill 200 bytes, but the two runs expand to 255 bytes each, 510 in all. The
    // repeat row then refers to the row that overran.
    c.push_back({"a run past 200 bytes",
                 Bytes()
                     .head(record_packed_row, 4 + 6).word(1600).word(0)
                     .bytes({0xF7, 0xFF, 0x11, 0xF7, 0xFF, 0x22})
                     .head(record_repeat_row, 6).word(1600).word(0).word(0)});
    {
        Bytes b;
        b.head(record_packed_row, 4 + 500).word(1600).word(0);
        for (int i = 0; i < 500; ++i) {
            // The mask keeps each byte at 127 or below, so none is the run code 0xF7 and the data
            // stays 500 literal bytes.
            b.bytes({i & 0x7F});
        }
        // A small ordinary row comes next, to be read after the long one.
        b.head(record_packed_row, 4 + 1).word(8).word(0).bytes({0x3C});
        c.push_back({"packed data over 404 bytes", b});
    }
    // Ten bytes of packed data are announced and three are there.
    c.push_back({"packed data cut short by the end of the file",
                 Bytes().head(record_packed_row, 4 + 10).word(80).word(0).bytes({1, 2, 3})});
    c.push_back({"a record head cut short", Bytes().bytes({record_packed_row, 0})});
    c.push_back({"a row head without its checksum",
                 Bytes().head(record_packed_row, 4 + 1).word(8)});
    // A length of 2 covers the pixel word alone, so the checksum and 0x55 lie where the next
    // record head is expected.
    c.push_back({"a packed-row body too short for pixels and checksum",
                 Bytes().head(record_packed_row, 2).word(8).word(0).bytes({0x55})});
    c.push_back({"a negative packed-row length",
                 Bytes().head(record_packed_row, -4).word(8).word(0)});
    // The record is complete at 7 bytes; it is the packing inside that stops early, with a count
    // of 5 and no value after it.
    c.push_back({"a run code cut off by the end of the packed data",
                 Bytes().head(record_packed_row, 4 + 3).word(16).word(0).bytes({0x66, 0xF7, 0x05})});
    c.push_back({"a repeat-row entry above 3",
                 Bytes()
                     .head(record_packed_row, 4 + 2).word(16).word(0).bytes({0xAB, 0xCD})
                     .head(record_repeat_row, 6).word(16).word(0).word(7)});
    // The repeat row comes first, so no packed row has been stored yet that it could repeat.
    c.push_back({"a negative repeat-row entry",
                 Bytes()
                     .head(record_repeat_row, 6).word(16).word(0).word(-1)
                     .head(record_packed_row, 4 + 2).word(16).word(0).bytes({0x12, 0x34})});
    c.push_back({"a repeat row without its entry number",
                 Bytes().head(record_repeat_row, 6).word(16).word(0)});
    // 5000 pixels would need 625 bytes, while the run supplies 200.
    c.push_back({"a row claiming 5000 pixels",
                 Bytes().head(record_packed_row, 4 + 3).word(5000).word(0).bytes({0xF7, 200, 0x0F})});
    c.push_back({"a row with negative pixels",
                 Bytes().head(record_packed_row, 4 + 1).word(-8).word(0).bytes({1})});
    c.push_back({"an unknown record type", Bytes().head(12, 6).word(8).word(0).word(0)});
    c.push_back({"a text row among plane rows",
                 Bytes().head(record_text_row, 4).bytes({'A', 7, 'B', 7})});
    // A row stands on either side of the record, so the case covers both meeting it and what comes
    // after it.
    c.push_back({"the reserved record",
                 Bytes()
                     .head(record_packed_row, 4 + 1).word(8).word(0).bytes({0x01})
                     .head(record_end_of_rows, 0)
                     .head(record_packed_row, 4 + 1).word(8).word(0).bytes({0x02})});
    return c;
}

// The text-row contents of the reader's hostile table.
std::vector<std::pair<std::string, Bytes>> text_contents() {
    std::vector<std::pair<std::string, Bytes>> c;
    {
        Bytes b;
        // 250 cells of character and attribute make 500 bytes; 404 bytes are 202 cells.
        b.head(record_text_row, 500);
        for (int i = 0; i < 250; ++i) {
            b.bytes({'a' + i % 26, 0x07});
        }
        b.head(record_text_row, 2).bytes({'Z', 0x70});
        c.push_back({"a text row over 404 bytes", b});
    }
    c.push_back({"a text row cut short",
                 Bytes().head(record_text_row, 160).bytes({'A', 7, 'B', 7})});
    c.push_back({"a text row with a negative length",
                 Bytes().head(record_text_row, -2).bytes({'A', 7})});
    c.push_back({"a plane row among text rows",
                 Bytes().head(record_packed_row, 4 + 1).word(8).word(0).bytes({1})});
    c.push_back({"a text-row head cut short", Bytes().bytes({record_text_row})});
    return c;
}

// clang-format on

// Content cases behind states that show them: plane rows on the EGA/VGA
// 640 x 200 screen and on the Hercules screen, each as wide as the rows say
// and as the screen is; text rows on both text screens.
void content_cases(std::vector<Hostile>* out) {
    for (const auto& [name, content] : row_contents()) {
        // Five widths in two groups turn each row content into ten files, since the same record
        // can fit one screen width and overrun another.
        for (int width : {8, 16, 80, 640, 1600}) {
            for (int group : {0, 1}) {
                const CaptureState s = group == 0 ? state_for_group(0, width, 200, 1)
                                                  : state_for_group(1, width, 348, 1);
                out->push_back(
                    {name + ", width " + std::to_string(width) + ", group " + std::to_string(group),
                     capture_start(s).append(content.b).b});
            }
        }
    }
    for (const auto& [name, content] : text_contents()) {
        for (int type : {screen_mono_text, screen_colour_text}) {
            out->push_back({name + ", type " + std::to_string(type),
                            capture_start(state_for_type(type)).append(content.b).b});
        }
    }
}

// States no capture utility writes.
void state_cases(std::vector<Hostile>* out) {
    struct Case {
        const char* name;
        int group, width, height, bits;
        // A positive value replaces the kind. As 0 already means leave it alone, -1 stands for
        // writing a kind of 0.
        int kind; // 0: as the group says
    };
    const Case cases[] = {
        {"no planes", 0, 640, 350, 0, 0},
        {"3 planes", 0, 640, 350, 3, 0},
        {"255 planes", 0, 640, 350, 255, 0},
        {"width 0", 0, 0, 200, 4, 0},
        {"width -8", 0, -8, 200, 4, 0},
        {"width -100", 0, -100, 200, 4, 0},
        {"width 32767", 0, 32767, 200, 4, 0},
        {"1024 pixels in 8 planes", 0, 1024, 350, 8, 0},
        {"height -1", 0, 640, -1, 4, 0},
        {"height 32767", 0, 640, 32767, 4, 0},
        {"Hercules in 8 planes", 1, 720, 348, 8, 0},
        {"256 colours in 1 plane", 4, 320, 200, 1, 0},
        {"CGA in 8 planes", 5, 640, 200, 8, 0},
        {"a graphics capture of a text screen", 3, 640, 200, 4, capture_kind_graphics},
        {"a text capture of a graphics screen", 0, 640, 350, 4, capture_kind_text},
        {"kind 0", 0, 640, 350, 4, -1},
        {"group 200", 200, 640, 350, 4, 0},
    };
    for (const Case& c : cases) {
        CaptureState s = state_for_group(c.group, c.width, c.height, c.bits);
        // Set directly, so the case's plane count stands whatever state_for_group stored; 255 is
        // the largest that fits the byte.
        s.bits_per_pixel = uint8_t(c.bits);
        if (c.kind > 0) {
            s.kind = int16_t(c.kind);
        } else if (c.kind < 0) {
            s.kind = 0;
        }
        // Widths such as 0, -8 and 32767 get rows of 640 pixels, which keeps the row records well
        // formed and leaves the state as the odd part. At 1600 pixels the run count is 200, still
        // within its byte.
        const int row_pixels = c.width > 0 && c.width <= 1600 ? c.width : 640;
        Bytes b = capture_start(s);
        b.append(rows_of(40, row_pixels).b);
        // Text rows follow the plane rows, so a state whose kind and screen disagree has records
        // of both sorts behind it.
        for (int i = 0; i < 3; ++i) {
            b.head(record_text_row, 160).fill(160, 0x41);
        }
        out->push_back({c.name, b.b});
    }
    struct TextCase {
        const char* name;
        // rows and columns go into the state; records and cells say what is really written. They
        // differ where the state promises more than the file holds, as with 32767 rows and 3
        // records.
        int rows, columns, records, cells;
    };
    const TextCase text_cases[] = {
        {"30 rows", 30, 80, 30, 80},      {"32767 rows, 3 there", 32767, 80, 3, 80},
        {"-5 rows", -5, 80, 3, 80},       {"rows of 202 cells", 25, 202, 25, 202},
        {"rows of 1 cell", 25, 1, 25, 1},
    };
    for (const TextCase& c : text_cases) {
        CaptureState s = state_for_type(screen_colour_text);
        s.rows = int16_t(c.rows);
        s.columns = int16_t(c.columns);
        Bytes b = capture_start(s);
        for (int i = 0; i < c.records; ++i) {
            // Character and attribute get the same byte, one higher for each record, so the rows
            // differ: 0x30 in the first, 0x4D in the thirtieth. Rows of 202 cells come to exactly
            // 404 bytes.
            b.head(record_text_row, c.cells * 2).fill(size_t(c.cells) * 2, uint8_t(0x30 + i));
        }
        out->push_back({c.name, b.b});
    }
    // Colours no palette register or DAC holds.
    CaptureState s = state_for_type(screen_ega_640x350x16);
    Bytes wild = capture_start(s);
    // EGA palette registers and VGA DAC components are six bits wide, 63 at most, so 255 also sets
    // the bits above them.
    wild.head(record_palette, 16).fill(16, 0xFF);
    wild.head(record_dac, 768).fill(768, 0xFF);
    wild.append(rows_of(8, 640).b);
    out->push_back({"palette and DAC bytes of 255", wild.b});
}

void other_files(std::vector<Hostile>* out) {
    out->push_back({"an empty file", {}});
    out->push_back({"three bytes", {0x00, 0x00, 0x52}});
    out->push_back({"a DCX magic and nothing else", {0xB1, 0x68, 0xDE, 0x3A}});
    Bytes dcx;
    // The first page offset, low byte first, is 0x7FFFFFFF, the largest positive 32-bit value, in
    // a file of 48 bytes.
    dcx.bytes({0xB1, 0x68, 0xDE, 0x3A}).bytes({0xFF, 0xFF, 0xFF, 0x7F}).fill(40, 0xEE);
    out->push_back({"a DCX page beyond the end of the file", dcx.b});
}

std::vector<Hostile> hostile_files() {
    std::vector<Hostile> all;
    leading_record_cases(&all);
    content_cases(&all);
    state_cases(&all);
    other_files(&all);
    return all;
}

TEST_F(NxviewRun, hostile_files_end_the_run_without_a_fault_on_every_adapter) {
    const std::vector<Hostile> files = hostile_files();
    for (size_t i = 0; i < files.size(); ++i) {
        const Hostile& h = files[i];
        // The same name is used for each case, so a file lasts only until the next one overwrites
        // it.
        const std::string path = write("hostile.scr", h.file);
        for (const char* adapter :
             {"--adapter=vga", "--adapter=ega", "--adapter=cga", "--adapter=hercules"}) {
            pc::ProgramRun r = nxview({adapter, path});
            const bool ended = r.status == 0 || r.status == exit_unknown_screen_type;
            // Both checks are EXPECT, so a run with a bad status still has its error output
            // searched for a sanitizer report.
            EXPECT_TRUE(ended) << h.name << " on " << adapter << ": status " << r.status << "\n"
                               << r.err;
            EXPECT_FALSE(sanitizer_spoke(r.err)) << h.name << " on " << adapter << "\n" << r.err;
            if (HasFailure()) {
                // Keep the file that failed for a second look.
                write("failed-" + std::to_string(i) + ".scr", h.file);
                // Stops at the first failing run, so one file is kept; the number in its name is
                // the index in hostile_files(), which changes when cases are added before it.
                return;
            }
        }
    }
}

} // namespace
} // namespace nxview_test
