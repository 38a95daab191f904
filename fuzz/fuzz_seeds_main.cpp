// fuzz_seeds: writes the seed corpora of the fuzz targets with the project's
// own writers (captures, DCX files, work files, HotKey.cnf, the viewer's
// parameter line), small enough that the targets run them quickly:
//     fuzz_seeds fuzz/corpus
// writes fuzz/corpus/<target>/<seed> for every target. The seeds are kept
// in the repository; run it again only to remake them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_state.h"
#include "fuzz/fast_target_keys.h"
#include "fuzz/fuzz_support.h"
#include "pc/dos_faults.h"
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"
#include "tools/qvb_settings.h"
#include "tools/tool_options.h"
#include "tools/work_writer.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// This name goes to the command line reader and to the error reports of the helpers below, so
// messages from all of them carry the same program name.
constexpr char program[] = "fuzz_seeds";
constexpr char usage[] =
    "Usage: fuzz_seeds CORPUS-DIRECTORY\n"
    "Writes the seed inputs of every fuzz target, CORPUS-DIRECTORY/<target>/<seed>,\n"
    "with the project's own writers (the directories are made as needed):\n"
    "    fuzz_seeds fuzz/corpus\n"
    "remakes the seeds kept in the repository.\n";

// main sets this once from the command line before it calls the first seed function; write_seed
// builds its paths from it, so nothing may be written earlier.
fs::path root;
// Counts seeds that could not be encoded or written. A failure does not stop the run: the
// remaining seeds are still made, and main turns a count above 0 into exit code 1.
int failures = 0;

// Stores prefix and bytes back to back as root/target/name. The prefix must come first, since the
// fault plan leads the input and the target's own format starts behind it. Nothing here deletes
// files, so a seed that is renamed or dropped leaves its old file in the corpus until someone
// removes it.
void write_seed(const std::string& target, const std::string& name, const Bytes& prefix,
                const Bytes& bytes) {
    const fs::path dir = root / target;
    // A directory that already exists is no error here, so the call can be repeated for each seed
    // of a target.
    fs::create_directories(dir);
    Bytes input = prefix;
    input.insert(input.end(), bytes.begin(), bytes.end());
    std::string error;
    if (!write_bytes_file((dir / name).string(), input, &error)) {
        tool_fail(program, error);
        ++failures;
    }
}

// A seed without a fault, and one whose plan fails the nth operation of a
// kind (see the fault prefix in fuzz_support.h).
void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    // Even a seed without a fault carries a prefix; without it the first bytes of the seed itself
    // would stand where the plan belongs.
    write_seed(target, name, fuzz::no_fault_prefix(), bytes);
}

// Operation, count and error become part of the file name, so the loops below can pass one name
// for many plans without one seed overwriting another. With "vga256" and nth 2 the name is
// "vga256_", the operation's name, "2_" and the error's name. Two calls that agree in target,
// name, operation, count and error would write the same file.
void fault_seed(const std::string& target, const std::string& name, pc::FaultOp op,
                pc::FaultError error, unsigned nth, const Bytes& bytes) {
    write_seed(target,
               name + "_" + pc::fault_op_name(op) + std::to_string(nth) + "_" +
                   pc::fault_error_name(error),
               fuzz::fault_prefix(op, error, nth), bytes);
}

Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Puts the separator between parts, not before the first or after the last: three parts give two
// separators. An empty part still keeps its separator, which is how the hotkey seed "no_file" has
// an empty first part while its words and keys stay second and third.
Bytes joined(const std::vector<Bytes>& parts) {
    Bytes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out.insert(out.end(), fuzz::part_separator.begin(), fuzz::part_separator.end());
        }
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

// Fixed, made-up colour tables, the same on each call, so that remaking the corpus gives the same
// bytes. Text captures replace them through default_text_colours.
CaptureColours colours() {
    CaptureColours c{};
    for (int i = 0; i < colour_map_size; ++i) {
        c.colour_map[i] = uint8_t(i);
    }
    for (int i = 0; i < palette_size; ++i) {
        c.palette[i] = uint8_t(i * 4 + 1);
    }
    for (int i = 0; i < dac_size; ++i) {
        // The remainder keeps the values in 0 to 63, the six bits a VGA DAC register holds: i = 12
        // gives 60, i = 13 gives 65 % 64 = 1.
        c.dac[i] = uint8_t((i * 5) % 64);
    }
    return c;
}

// A graphics capture of the adapter group at a small size, in a pattern
// that gives packed rows, runs and repeat rows.
Bytes graphics_capture(int group, int width, int height, int bits) {
    // The defaults go in before the group's values, so that the group's settings are the ones that
    // stand. The pixels are passed as one byte each, whatever the bits per pixel; packing them is
    // left to the encoder.
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(group, width, height, bits, &state);
    Bytes pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pattern changes every three rows. Rows 0 to 2 use x / 8, which ignores y, so
            // they are identical and made of runs of eight equal pixels. Rows 3 to 5 use (x * 3 +
            // y) / 5, where the value changes after one or two pixels and shifts with y: at x = 0,
            // row 4 gives 0 and row 5 gives 1.
            const int band = (y / 3) % 2 == 0 ? x / 8 : (x * 3 + y) / 5;
            // The mask keeps the value within the pixel's bits. With 1 bit, x = 40 gives 40 / 8 =
            // 5, and 5 & 1 = 1; with 8 bits the mask is 255, so the cast to a byte loses nothing.
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(band & ((1 << bits) - 1));
        }
    }
    return encode_graphics_capture(state, colours(), pixels.data());
}

// A capture of the screen type at its full size, all one colour but for a
// few rows, so that most rows are repeat rows and the file stays small.
Bytes screen_type_capture(int screen_type) {
    // Size, depth and kind all come from the screen type, so the caller cannot tell beforehand
    // whether it gets a text or a graphics capture; state.kind decides below which encoder and
    // which cell or pixel layout is used.
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_screen_type(screen_type, &state);
    CaptureColours c = colours();
    if (state.kind == capture_kind_text) {
        default_text_colours(&c);
        // A text cell takes two bytes, character then attribute, hence the factor 2 here and the
        // division by 2 in the loop.
        Bytes cells(size_t(state.columns) * size_t(state.rows) * 2);
        for (size_t i = 0; i < cells.size() / 2; ++i) {
            cells[i * 2] = uint8_t('A' + i % 26);
            // The attributes run from 0x17 to 0x1D: background 1 with foregrounds 7 to 13.
            cells[i * 2 + 1] = uint8_t(i % 7 + 0x17);
        }
        return encode_text_capture(state, c, cells.data());
    }
    // Colour 1 fits even one bit per pixel, so the fill needs no mask, unlike the patterned rows
    // below.
    Bytes pixels(size_t(state.width) * size_t(state.height), 1);
    const int mask = (1 << state.bits_per_pixel) - 1;
    // Patterned rows stand at 0, 37, 74 and so on. On a 200-row screen that is six rows, 0 to 185,
    // and the 36 or fewer rows after each are identical to one another.
    for (int y = 0; y < state.height; y += 37) {
        for (int x = 0; x < state.width; ++x) {
            pixels[size_t(y) * size_t(state.width) + size_t(x)] = uint8_t((x / 16) & mask);
        }
    }
    return encode_graphics_capture(state, c, pixels.data());
}

// Here the caller chooses the cell grid, where screen_type_capture takes it from the screen type.
// The group call wants pixels, so the grid is converted at 8 by 8 per cell: 80 columns by 3 rows
// become 640 by 24.
Bytes text_capture(int group, int columns, int rows) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(group, columns * 8, rows * 8, 4, &state);
    // Columns and rows are set after the group call so that the asked-for grid stands, whatever
    // that call left in them. They must agree with the size of cells below, from which the encoder
    // is given a bare pointer.
    state.columns = int16_t(columns);
    state.rows = int16_t(rows);
    CaptureColours c{};
    default_text_colours(&c);
    Bytes cells(size_t(columns) * size_t(rows) * 2);
    for (size_t i = 0; i < cells.size() / 2; ++i) {
        // Characters run from 0x20 to 0x79, all printable ASCII, before they start again.
        cells[i * 2] = uint8_t(0x20 + i % 90);
        // Attributes count down from 0x1F to 0x10, so the foreground passes through all 16 colours
        // on background 1.
        cells[i * 2 + 1] = uint8_t(0x1F - i % 16);
    }
    return encode_text_capture(state, c, cells.data());
}

// Makes a page with one byte per dot, 1 for ink. Different seed values shift the pattern, so pages
// in one file can be told apart by their content as well as by their size.
BitPage page(int width, int height, int seed_value) {
    BitPage p;
    p.width = width;
    p.height = height;
    p.ink.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Blocks 7 wide and 5 high form slanting stripes, one block in three inked. With seed
            // value 0, the dot at x = 7, y = 0 gives (1 + 0) % 3 = 1 and stays paper, while x = 7,
            // y = 10 gives (1 + 2) % 3 = 0 and is ink. The diagonal x == y is inked on top, which
            // breaks up the runs.
            const bool ink = ((x + seed_value) / 7 + y / 5) % 3 == 0 || x == y;
            p.ink[size_t(y) * size_t(width) + size_t(x)] = ink ? 1 : 0;
        }
    }
    return p;
}

// A failed encoding is reported and counted, but the bytes held so far are still returned and the
// caller goes on with them. The exit code is then what tells that the corpus is not good.
Bytes dcx(const std::vector<BitPage>& pages) {
    Bytes out;
    std::string error;
    if (!encode_dcx(pages, &out, &error)) {
        tool_fail(program, error);
        ++failures;
    }
    return out;
}

// Takes a single page, where dcx takes a list, and handles a failed encoding the same way.
Bytes work_file(const BitPage& p) {
    Bytes out;
    std::string error;
    if (!encode_work_file(p, &out, &error)) {
        tool_fail(program, error);
        ++failures;
    }
    return out;
}

// The scrambled-slot input: flags, length, window, the pattern and the
// operations (see scrambled_slot_fuzz.cpp).
Bytes slot_input(int flags, int length, int offset, int window_length, const Bytes& pattern,
                 const std::vector<std::pair<int, int32_t>>& ops) {
    // The 16-bit values are stored low byte first: a length of 13000 is 0x32C8 and becomes C8 32.
    // Length, offset and window length must therefore stay below 65536, and the pattern below 256
    // bytes, because its size has one byte.
    Bytes b = {uint8_t(flags),
               uint8_t(length & 0xFF),
               uint8_t(length >> 8),
               uint8_t(offset & 0xFF),
               uint8_t(offset >> 8),
               uint8_t(window_length & 0xFF),
               uint8_t(window_length >> 8),
               uint8_t(pattern.size())};
    b.insert(b.end(), pattern.begin(), pattern.end());
    for (const auto& [code, value] : ops) {
        // An operation takes four bytes, its code and a 24-bit value, low byte first. Code 0
        // stores its value as it is. The other codes may carry negative values, so 2^23 is added
        // to keep them positive: -40 becomes 0x7FFFD8 and is stored as D8 FF 7F. Values from -2^23
        // to 2^23 - 1 fit.
        const uint32_t raw = code == 0 ? uint32_t(value) : uint32_t(value + (1 << 23));
        b.push_back(uint8_t(code));
        b.push_back(uint8_t(raw & 0xFF));
        b.push_back(uint8_t((raw >> 8) & 0xFF));
        b.push_back(uint8_t((raw >> 16) & 0xFF));
    }
    return b;
}

void capture_seeds() {
    seed("capture", "ega16_64x12", graphics_capture(0, 64, 12, 4));
    seed("capture", "herc_64x12", graphics_capture(1, 64, 12, 1));
    seed("capture", "vga256_32x8", graphics_capture(4, 32, 8, 8));
    seed("capture", "cga4_64x12", graphics_capture(5, 64, 12, 2));
    seed("capture", "cga2_64x12", graphics_capture(5, 64, 12, 1));
    seed("capture", "mono_text_80x3", text_capture(2, 80, 3));
    seed("capture", "colour_text_40x4", text_capture(3, 40, 4));
    seed("capture", "type13_cga_320x200", screen_type_capture(13));
    seed("capture", "type2_colour_text", screen_type_capture(2));
    seed("capture", "type8_ega_640x200", screen_type_capture(8));
    // The same picture as "ega16_64x12", so the pair differs only in the scrambling.
    seed("capture", "scrambled_ega16_64x12", scrambled_copy(graphics_capture(0, 64, 12, 4)));
    // The conversion's files: a 256-colour capture is converted on the EGA,
    // CGA and Hercules; the scrambled one is also copied plain.
    using pc::FaultError;
    using pc::FaultOp;
    const Bytes vga = graphics_capture(4, 32, 8, 8);
    const Bytes scrambled_vga = scrambled_copy(vga);
    // The loops hand the plain and the scrambled form of one capture to the plans, each under its
    // own name, so a result can be compared between the two.
    for (unsigned n = 1; n <= 3; ++n) {
        fault_seed("capture", "vga256", FaultOp::create, FaultError::full, n, vga);
        fault_seed("capture", "vga256", FaultOp::remove, FaultError::missing, n, vga);
        fault_seed("capture", "scrambled_vga256", FaultOp::create, FaultError::full, n,
                   scrambled_vga);
    }
    for (unsigned n : {1u, 2u, 4u}) {
        fault_seed("capture", "vga256", FaultOp::write, FaultError::full, n, vga);
        fault_seed("capture", "scrambled_vga256", FaultOp::write, FaultError::device, n,
                   scrambled_vga);
    }
    // Starting at 2 lets the first open, read, close and seek go through, so the failure comes
    // after the work has begun.
    for (unsigned n : {2u, 3u, 5u, 8u}) {
        fault_seed("capture", "vga256", FaultOp::open, FaultError::missing, n, vga);
        fault_seed("capture", "vga256", FaultOp::read, FaultError::device, n, vga);
        fault_seed("capture", "vga256", FaultOp::close, FaultError::device, n, vga);
        fault_seed("capture", "vga256", FaultOp::seek, FaultError::device, n, vga);
    }
    fault_seed("capture", "scrambled_vga256", FaultOp::read, FaultError::device, 4, scrambled_vga);
    // Two faults in one plan: the first write fails, and so does the first delete, which is what
    // would clear away a file cut short. fault_seed builds names for a single fault, so this seed
    // is named by hand and goes straight to write_seed.
    write_seed("capture", "scrambled_vga256_write_then_its_delete_fail",
               fuzz::fault_prefix(FaultOp::write, FaultError::full, 1, FaultOp::remove,
                                  FaultError::device, 1),
               scrambled_vga);
}

void dcx_seeds() {
    seed("dcx", "one_page_64x24", dcx({page(64, 24, 0)}));
    // The three pages differ in width and height, and 100 and 17 are not multiples of 8, so
    // nothing learnt from one page holds for the next.
    seed("dcx", "three_pages", dcx({page(48, 16, 1), page(100, 9, 2), page(17, 30, 3)}));
    seed("dcx", "scrambled_two_pages", scrambled_copy(dcx({page(40, 20, 4), page(24, 12, 5)})));
    // The work files, in memory and on disk (the input's bytes choose).
    using pc::FaultError;
    using pc::FaultOp;
    const Bytes two = dcx({page(200, 60, 6), page(96, 40, 7)});
    for (unsigned n = 1; n <= 2; ++n) {
        fault_seed("dcx", "two_pages", FaultOp::create, FaultError::full, n, two);
        fault_seed("dcx", "two_pages", FaultOp::remove, FaultError::missing, n, two);
    }
    for (unsigned n : {1u, 3u, 6u}) {
        fault_seed("dcx", "two_pages", FaultOp::write, FaultError::full, n, two);
        fault_seed("dcx", "two_pages", FaultOp::close, FaultError::device, n, two);
    }
    for (unsigned n : {1u, 4u, 9u, 30u}) {
        fault_seed("dcx", "two_pages", FaultOp::read, FaultError::device, n, two);
        fault_seed("dcx", "two_pages", FaultOp::seek, FaultError::device, n, two);
    }
    write_seed("dcx", "two_pages_write_then_its_delete_fail",
               fuzz::fault_prefix(FaultOp::write, FaultError::device, 2, FaultOp::remove,
                                  FaultError::device, 1),
               two);
}

void work_file_seeds() {
    seed("work_file", "page_40x30", work_file(page(40, 30, 0)));
    seed("work_file", "page_8x1", work_file(page(8, 1, 1)));
    seed("work_file", "page_2400x3", work_file(page(2400, 3, 2)));
    seed("work_file", "page_21x200", work_file(page(21, 200, 3)));
    using pc::FaultError;
    using pc::FaultOp;
    // The same bytes as the seed "page_40x30" above, which serves as the faultless counterpart of
    // the plans below.
    const Bytes image = work_file(page(40, 30, 0));
    fault_seed("work_file", "page_40x30", FaultOp::open, FaultError::missing, 1, image);
    for (unsigned n : {1u, 2u, 3u, 5u}) {
        fault_seed("work_file", "page_40x30", FaultOp::read, FaultError::device, n, image);
        fault_seed("work_file", "page_40x30", FaultOp::seek, FaultError::device, n, image);
    }
    fault_seed("work_file", "page_40x30", FaultOp::close, FaultError::device, 1, image);
    fault_seed("work_file", "page_21x200", FaultOp::read, FaultError::device, 3,
               work_file(page(21, 200, 3)));
}

void scrambled_slot_seeds() {
    const Bytes capture = graphics_capture(0, 64, 12, 4);
    // Takes 64 bytes of a real capture, from offset 6 up to 70, past an opening of the length that
    // findings_test.cpp gives its captures. The capture must be at least 70 bytes long, and 64
    // fits the one-byte pattern size of slot_input.
    const Bytes head(capture.begin() + 6, capture.begin() + 70);
    // The first two operations ask for 7000 each, 14000 together, which is 1000 more than the
    // length of 13000.
    seed("scrambled_slot", "read_through",
         slot_input(0, 13000, 0, 0, head, {{0, 7000}, {0, 7000}, {1, 100}, {0, 300}}));
    seed("scrambled_slot", "seeks_back_and_forth",
         slot_input(0, 20000, 0, 0, head,
                    {{0, 20000},
                     {1, 5000},
                     {0, 50},
                     {3, -40},
                     {0, 40},
                     {2, -3000},
                     {0, 10},
                     {1, 0},
                     {0, 8000}}));
    // The window starts at 700 and is 8000 long, so it ends at 8700 and leaves 300 bytes of the
    // 9000 behind it. The value -9000 is larger than the whole window.
    seed("scrambled_slot", "dcx_in_a_window",
         slot_input(5, 9000, 700, 8000, head,
                    {{0, 100}, {3, 0}, {0, 10}, {1, 6000}, {0, 300}, {2, -9000}, {0, 5}}));
    using pc::FaultError;
    using pc::FaultOp;
    const Bytes scrolling =
        slot_input(0, 20000, 0, 0, head,
                   {{0, 9000}, {1, 3000}, {0, 40}, {3, -40}, {0, 40}, {1, 15000}, {0, 100}});
    for (unsigned n : {1u, 2u, 3u}) {
        fault_seed("scrambled_slot", "scrolling", FaultOp::read, FaultError::device, n, scrolling);
        fault_seed("scrambled_slot", "scrolling", FaultOp::seek, FaultError::device, n, scrolling);
    }
    fault_seed("scrambled_slot", "scrolling", FaultOp::open, FaultError::missing, 1, scrolling);
}

void qvb_seeds() {
    // Left at its defaults but for three fields, so "vga256_turned" carries a record that differs
    // from the default one in the other seeds.
    QvbSettings fine;
    fine.dither = dither_atkinson;
    fine.contrast = 120;
    fine.name = "fine lines";
    // The three parts must keep this order: parameter line, settings record, capture.
    seed("qvb", "cga_capture",
         joined({text_bytes("C:\\CAPS\\cga.scr -i -e -p0 -v -w11 -h7 -o0 -r0 -s1100 -f800 "
                            "-t100 -b0\r\n"),
                 encode_settings_record(QvbSettings()), graphics_capture(5, 64, 12, 2)}));
    seed("qvb", "vga256_turned",
         joined({text_bytes("pics\\vga.scr -iTMP\\ -eC:\\NX\\ -p0 -v -w11 -h11 -o1 -r1 -s1100 "
                            "-f800 -t150 -b-10\r\n"),
                 encode_settings_record(fine), graphics_capture(4, 32, 8, 8)}));
    // Both the capture's path and the -i directory contain spaces, so a reader that splits the
    // line at spaces would cut them apart.
    seed("qvb", "text_capture",
         joined({text_bytes("my caps\\a b.scr -iD:\\work dir\\ -e -p0 -v -w0 -h0 -o0 -r2 -s0 "
                            "-f0 -t100 -b0\r\n"),
                 encode_settings_record(QvbSettings()), text_capture(3, 40, 4)}));
    using pc::FaultError;
    using pc::FaultOp;
    const Bytes cga =
        joined({text_bytes("cga.scr -i -e -p0 -v -w11 -h7 -o0 -r0 -s1100 -f800 "
                           "-t100 -b0\r\n"),
                encode_settings_record(QvbSettings()), graphics_capture(5, 64, 12, 2)});
    fault_seed("qvb", "cga", FaultOp::open, FaultError::missing, 1, cga);
    fault_seed("qvb", "cga", FaultOp::read, FaultError::device, 2, cga);
    fault_seed("qvb", "cga", FaultOp::create, FaultError::full, 1, cga);
    fault_seed("qvb", "cga", FaultOp::write, FaultError::full, 1, cga);
    fault_seed("qvb", "cga", FaultOp::close, FaultError::device, 2, cga);
    fault_seed("qvb", "cga", FaultOp::rename, FaultError::missing, 1, cga);
    fault_seed("qvb", "cga", FaultOp::remove, FaultError::missing, 1, cga);
}

void hotkey_seeds() {
    seed("hotkey", "stored_ctrl_alt",
         joined({Bytes{0x90, 0x19, 0x01}, text_bytes("--adapter=cga\n--memory=64"),
                 text_bytes("Down*2,Return")}));
    seed("hotkey", "foreign_file",
         joined({Bytes{'H', 'K', 9, 9}, text_bytes("--display=headless\n--trace=x\n--\n-ix"),
                 text_bytes("Up Up !Down Shift+Tab Esc")}));
    // The empty first part stands for the absent file. It must stay in the list, or the words
    // would move into its place.
    seed("hotkey", "no_file",
         joined({Bytes{}, text_bytes("--keys=Return\n--adapter=hercules"),
                 text_bytes("Ctrl+End,Alt+F10,a,3,*,Comma*3,Return")}));
    // Written where the words say, inside the scratch directory, and with
    // each step of the write failing.
    seed("hotkey", "pikt_directory",
         joined({Bytes{0x90, 0x19, 0x03}, text_bytes("PIKT=C:\\GRABS\\\nother"),
                 text_bytes("Down,Return")}));
    seed("hotkey", "i_directory_over_pikt",
         joined({Bytes{0x90, 0x19, 0x00}, text_bytes("PIKT=C:\\GRABS\n-iD:\\X\\..\\Y\n-Iother"),
                 text_bytes("End,Up*3,Return")}));
    using pc::FaultError;
    using pc::FaultOp;
    // One small input shared by all the write faults below, so those seeds differ only in their
    // plans.
    const Bytes write_two =
        joined({Bytes{0x90, 0x19, 0x01}, text_bytes("-ihk"), text_bytes("Down,Return")});
    fault_seed("hotkey", "write", FaultOp::create, FaultError::full, 1, write_two);
    fault_seed("hotkey", "write", FaultOp::write, FaultError::full, 1, write_two);
    fault_seed("hotkey", "write", FaultOp::write, FaultError::device, 1, write_two);
    fault_seed("hotkey", "write", FaultOp::close, FaultError::device, 2, write_two);
    fault_seed("hotkey", "write", FaultOp::rename, FaultError::missing, 1, write_two);
    fault_seed("hotkey", "write", FaultOp::open, FaultError::missing, 1, write_two);
    fault_seed("hotkey", "write", FaultOp::read, FaultError::device, 1, write_two);
    write_seed("hotkey", "write_then_its_delete_fail",
               fuzz::fault_prefix(FaultOp::write, FaultError::device, 1, FaultOp::remove,
                                  FaultError::missing, 1),
               write_two);
}

// The single-image input: control byte, keys and the work file (see
// single_image_fuzz.cpp).
Bytes single_image_input(uint8_t control, const std::vector<std::string>& keys, const Bytes& file) {
    // The second byte tells how many key bytes follow, and so where the work file starts; at most
    // 255 keys can be given.
    Bytes b = {control, uint8_t(keys.size())};
    for (const std::string& k : keys) {
        const bool ahead = k[0] == '!';
        // The low seven bits hold the key's index in key_names and bit 7 the '!' mark: Down has
        // index 18, so "!Down" becomes 0x92. The 35 names leave bit 7 free. A misspelt name is
        // stored as 35 without a report. Since the seeds hold indexes, reordering key_names
        // changes what the stored files type, and they have to be made again.
        b.push_back(uint8_t(fuzz::key_index(ahead ? k.substr(1) : k) | (ahead ? 0x80 : 0)));
    }
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

void single_image_seeds() {
    using pc::FaultError;
    using pc::FaultOp;
    const Bytes image = work_file(page(40, 30, 0));
    const std::vector<std::string> every = {
        "2",     "F4", "3", "End", "F3", "8",          "Down", "F2",       "4",  "PgDn",
        "Right", "F5", "1", "F1",  "x",  "Shift+Down", "Home", "Ctrl+End", "Up", "Left"};
    // Screens 0 to 7 (plain_screen_size), the block or no memory.
    seed("single_image", "every_view_small_screen", single_image_input(0x08, every, image));
    // The low three bits pick the screen and bit 3 the memory block: 0x06 is screen 6 without the
    // block, and "help_on_the_cga" below uses 0x0E, the same screen with it.
    seed("single_image", "every_view_cga_from_disk", single_image_input(0x06, every, image));
    seed("single_image", "wide_page", single_image_input(0x0C, every, work_file(page(600, 40, 1))));
    seed("single_image", "tall_page", single_image_input(0x0B, every, work_file(page(16, 700, 2))));
    seed("single_image", "typed_ahead",
         single_image_input(0x28, {"2", "!Down", "!3", "F4", "!End", "Left"}, image));
    seed("single_image", "help_on_the_cga", single_image_input(0x0E, {"F1", "Esc", "F1"}, image));
    // All eight shifted digits of key_names occur here, and Shift+2 comes again after a plain 2,
    // once the view has been changed by that key.
    seed("single_image", "shifted_digits",
         single_image_input(0x09, {"Shift+2", "Shift+6", "Shift+3", "Shift+1", "Shift+9", "Shift+4",
                                   "Shift+8", "Shift+7", "2", "Shift+2"},
                            work_file(page(200, 200, 4))));
    // The last letter of the opening is a capital E where a work file has a small one; the five
    // bytes behind it are shaped like a proper header, so the opening alone has to get the file
    // refused.
    seed("single_image", "bad_header",
         single_image_input(0x08, {"Down"},
                            Bytes{'w', 'o', 'r', 'k', 'f', 'i', 'l', 'E', 4, 0, 4, 0, 1}));
    Bytes cut = image;
    // Half the file is gone, but the 13-byte header survives and still declares all 30 rows.
    cut.resize(cut.size() / 2);
    seed("single_image", "cut_rows", single_image_input(0x00, every, cut));
    const Bytes faulted = single_image_input(0x00, every, image);
    fault_seed("single_image", "image", FaultOp::open, FaultError::missing, 1, faulted);
    for (unsigned n : {1u, 2u, 4u, 9u}) {
        fault_seed("single_image", "image", FaultOp::read, FaultError::device, n, faulted);
        fault_seed("single_image", "image", FaultOp::seek, FaultError::device, n, faulted);
    }
    fault_seed("single_image", "image", FaultOp::close, FaultError::device, 1, faulted);
    // Same keys and image as faulted; only the control byte differs, so the read faults meet the
    // viewer with the memory block instead of without it.
    const Bytes in_memory = single_image_input(0x08, every, image);
    for (unsigned n : {1u, 3u, 12u}) {
        fault_seed("single_image", "image_in_memory", FaultOp::read, FaultError::device, n,
                   in_memory);
    }
}

Bytes with_control(uint8_t control, const Bytes& file) {
    Bytes b = {control};
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

// The first page's header changed: its planes, and rows claimed from Ymin
// to Ymax.
Bytes with_header(Bytes file, int planes, int ymin, int ymax) {
    // Reads the first entry of the page table, which follows the four-byte magic, low byte first:
    // 04 10 00 00 gives 0x1004, or 4100. The file must be a plain, whole DCX file, since neither
    // this offset nor the writes below are checked against its size.
    const size_t at = size_t(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24);
    file[at + 65] = uint8_t(planes);
    // Ymin and Ymax are stored as 16-bit values, low byte first; negative ones go in as two's
    // complement, so -32768 becomes 00 80. The page data is left alone, so the header can claim
    // more than the file holds.
    file[at + 6] = uint8_t(ymin);
    file[at + 7] = uint8_t(ymin >> 8);
    file[at + 10] = uint8_t(ymax);
    file[at + 11] = uint8_t(ymax >> 8);
    return file;
}

void page_access_seeds() {
    using pc::FaultError;
    using pc::FaultOp;
    const Bytes three = dcx({page(48, 16, 1), page(100, 9, 2), page(17, 30, 3)});
    seed("page_access", "three_pages", with_control(0x00, three));
    seed("page_access", "three_pages_in_parts", with_control(0x1A, three));
    // The bytes handed over are the plain file, where dcx_seeds scrambles its file beforehand;
    // what sets the scrambled seeds apart here is 0x40 in the control byte.
    seed("page_access", "three_pages_scrambled", with_control(0x40 | 0x0B, three));
    seed("page_access", "three_pages_in_slot_1", with_control(0x80 | 0x25, three));
    seed("page_access", "wide_page", with_control(0x36, dcx({page(2400, 6, 4)})));
    // Rows 0 to 7 match the page's real height of 8, so only the claim of four planes goes beyond
    // what was encoded.
    seed("page_access", "four_planes",
         with_control(0x09, with_header(dcx({page(320, 8, 5)}), 4, 0, 7)));
    // Ymin -32768 to Ymax 32767 claims 65536 rows, and 255 planes of them make 16711680, in a file
    // that encodes four rows.
    seed("page_access", "millions_of_rows",
         with_control(0x00, with_header(dcx({page(64, 4, 6)}), 255, -32768, 32767)));
    // Ymax lies 97 below Ymin, which gives a negative row count.
    seed("page_access", "ymax_below_ymin",
         with_control(0x00, with_header(dcx({page(64, 4, 7)}), 1, 100, 3)));
    Bytes cut = three;
    // Multiplying before dividing keeps the fraction exact to a byte. The three table entries near
    // the start survive, while the last third of the file is missing.
    cut.resize(three.size() * 2 / 3);
    seed("page_access", "cut_short", with_control(0x12, cut));
    // The text opens with the magic of a work file, the project's other page format, instead of
    // that of a DCX file.
    seed("page_access", "not_a_dcx_file", with_control(0x00, text_bytes("workfile and more")));
    const Bytes faulted = with_control(0x1A, three);
    for (unsigned n : {1u, 2u, 3u, 5u, 8u}) {
        fault_seed("page_access", "three_pages", FaultOp::read, FaultError::device, n, faulted);
        fault_seed("page_access", "three_pages", FaultOp::seek, FaultError::device, n, faulted);
    }
    fault_seed("page_access", "three_pages", FaultOp::open, FaultError::missing, 1, faulted);
    fault_seed("page_access", "three_pages_scrambled", FaultOp::read, FaultError::device, 2,
               with_control(0x40, three));
}

Bytes work_build_input(uint8_t c0, uint8_t c1, const Bytes& file) {
    Bytes b = {c0, c1};
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

void work_build_seeds() {
    using pc::FaultError;
    using pc::FaultOp;
    // The second page is 97 wide, one more than a multiple of 8, where the similar file in
    // dcx_seeds has 96.
    const Bytes two = dcx({page(200, 60, 6), page(97, 40, 7)});
    // Memory 512 KB, 64 KB and none; plans 0 to 7; keys typed while building.
    seed("work_build", "two_pages_in_memory", work_build_input(0x02, 0x00, two));
    // The low two bits of the first byte choose the memory: 0x05 ends in 1, the small block, 0x08
    // below ends in 0, none, and 0x02 above is the large one.
    seed("work_build", "two_pages_small_block", work_build_input(0x05, 0x11, two));
    seed("work_build", "two_pages_on_disk", work_build_input(0x08, 0x31, two));
    seed("work_build", "interrupted", work_build_input(0x22 | 0x0C, 0x10, two));
    seed("work_build", "interrupted_often", work_build_input(0x41 | 0x10, 0x51, two));
    seed("work_build", "scrambled", work_build_input(0x16, 0x90, two));
    seed("work_build", "three_pages_turned",
         work_build_input(0x1E, 0x61, dcx({page(48, 16, 1), page(100, 9, 2), page(17, 30, 3)})));
    seed("work_build", "wide_page", work_build_input(0x01, 0x00, dcx({page(2000, 20, 4)})));
    // A page of megabytes claimed in a small file: built on disk as far as
    // the bound lets it.
    seed("work_build", "megabytes_on_disk",
         work_build_input(0x00, 0x00, with_header(dcx({page(1800, 4, 6)}), 1, 0, 30000)));
    // Ymin 0 to Ymax 30000 claims 30001 rows. At 1800 dots, or 225 bytes, a row, that is more than
    // 6.7 million bytes, far above the 64 KB block, while the file encodes four rows.
    seed("work_build", "megabytes_small_block",
         work_build_input(0x05, 0x00, with_header(dcx({page(1800, 4, 6)}), 1, 0, 30000)));
    // Copies on disk alone, long enough for the write stream to write blocks
    // of them before their close, failing there and at the close.
    const Bytes wide = work_build_input(0x00, 0x00, dcx({page(512, 40, 8)}));
    seed("work_build", "copy_from_the_other_on_disk", wide);
    for (unsigned n : {1u, 2u, 3u}) {
        fault_seed("work_build", "copy_from_the_other_on_disk", FaultOp::write, FaultError::device,
                   n, wide);
    }
    // Runs the same plans over the three memory choices, 30 seeds for each. The word in where goes
    // into the name, and without it the three rounds would overwrite one another's files.
    for (uint8_t memory : {0, 1, 2}) {
        const Bytes in = work_build_input(uint8_t(memory | 0x04), 0x10, two);
        const std::string where = memory == 0 ? "disk" : memory == 1 ? "small" : "memory";
        for (unsigned n = 1; n <= 3; ++n) {
            fault_seed("work_build", "two_pages_" + where, FaultOp::create, FaultError::full, n,
                       in);
            fault_seed("work_build", "two_pages_" + where, FaultOp::remove, FaultError::device, n,
                       in);
        }
        for (unsigned n : {1u, 2u, 5u, 9u}) {
            fault_seed("work_build", "two_pages_" + where, FaultOp::write, FaultError::full, n, in);
            fault_seed("work_build", "two_pages_" + where, FaultOp::write, FaultError::device, n,
                       in);
            fault_seed("work_build", "two_pages_" + where, FaultOp::close, FaultError::device, n,
                       in);
            fault_seed("work_build", "two_pages_" + where, FaultOp::open, FaultError::missing, n,
                       in);
            fault_seed("work_build", "two_pages_" + where, FaultOp::read, FaultError::device, n,
                       in);
            fault_seed("work_build", "two_pages_" + where, FaultOp::seek, FaultError::device, n,
                       in);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    const int status = read_tool_command_line(argc, argv, program, usage, {}, &words);
    // A status of 0 or more means that the command line has already settled the run and is the
    // exit code; a negative one means carry on with words.
    if (status >= 0) {
        return status;
    }
    if (words.size() != 1) {
        return tool_usage_error(program, "give the corpus directory");
    }
    // Must come before the calls below, which write under it. Their order among themselves is
    // free, since each fills the directory of a different target.
    root = words[0];
    capture_seeds();
    dcx_seeds();
    work_file_seeds();
    scrambled_slot_seeds();
    qvb_seeds();
    hotkey_seeds();
    single_image_seeds();
    page_access_seeds();
    work_build_seeds();
    return failures == 0 ? 0 : 1;
}
