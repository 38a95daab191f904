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
#include "fuzz/fuzz_support.h"
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"
#include "tools/qvb_settings.h"
#include "tools/tool_options.h"
#include "tools/work_writer.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

constexpr char program[] = "fuzz_seeds";
constexpr char usage[] =
    "Usage: fuzz_seeds CORPUS-DIRECTORY\n"
    "Writes the seed inputs of every fuzz target, CORPUS-DIRECTORY/<target>/<seed>,\n"
    "with the project's own writers (the directories are made as needed):\n"
    "    fuzz_seeds fuzz/corpus\n"
    "remakes the seeds kept in the repository.\n";

fs::path root;
int failures = 0;

void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = root / target;
    fs::create_directories(dir);
    std::string error;
    if (!write_bytes_file((dir / name).string(), bytes, &error)) {
        tool_fail(program, error);
        ++failures;
    }
}

Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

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

CaptureColours colours() {
    CaptureColours c{};
    for (int i = 0; i < colour_map_size; ++i) {
        c.colour_map[i] = uint8_t(i);
    }
    for (int i = 0; i < palette_size; ++i) {
        c.palette[i] = uint8_t(i * 4 + 1);
    }
    for (int i = 0; i < dac_size; ++i) {
        c.dac[i] = uint8_t((i * 5) % 64);
    }
    return c;
}

// A graphics capture of the adapter group at a small size, in a pattern
// that gives packed rows, runs and repeat rows.
Bytes graphics_capture(int group, int width, int height, int bits) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(group, width, height, bits, &state);
    Bytes pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int band = (y / 3) % 2 == 0 ? x / 8 : (x * 3 + y) / 5;
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(band & ((1 << bits) - 1));
        }
    }
    return encode_graphics_capture(state, colours(), pixels.data());
}

// A capture of the screen type at its full size, all one colour but for a
// few rows, so that most rows are repeat rows and the file stays small.
Bytes screen_type_capture(int screen_type) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_screen_type(screen_type, &state);
    CaptureColours c = colours();
    if (state.kind == capture_kind_text) {
        default_text_colours(&c);
        Bytes cells(size_t(state.columns) * size_t(state.rows) * 2);
        for (size_t i = 0; i < cells.size() / 2; ++i) {
            cells[i * 2] = uint8_t('A' + i % 26);
            cells[i * 2 + 1] = uint8_t(i % 7 + 0x17);
        }
        return encode_text_capture(state, c, cells.data());
    }
    Bytes pixels(size_t(state.width) * size_t(state.height), 1);
    const int mask = (1 << state.bits_per_pixel) - 1;
    for (int y = 0; y < state.height; y += 37) {
        for (int x = 0; x < state.width; ++x) {
            pixels[size_t(y) * size_t(state.width) + size_t(x)] = uint8_t((x / 16) & mask);
        }
    }
    return encode_graphics_capture(state, c, pixels.data());
}

Bytes text_capture(int group, int columns, int rows) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(group, columns * 8, rows * 8, 4, &state);
    state.columns = int16_t(columns);
    state.rows = int16_t(rows);
    CaptureColours c{};
    default_text_colours(&c);
    Bytes cells(size_t(columns) * size_t(rows) * 2);
    for (size_t i = 0; i < cells.size() / 2; ++i) {
        cells[i * 2] = uint8_t(0x20 + i % 90);
        cells[i * 2 + 1] = uint8_t(0x1F - i % 16);
    }
    return encode_text_capture(state, c, cells.data());
}

BitPage page(int width, int height, int seed_value) {
    BitPage p;
    p.width = width;
    p.height = height;
    p.ink.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool ink = ((x + seed_value) / 7 + y / 5) % 3 == 0 || x == y;
            p.ink[size_t(y) * size_t(width) + size_t(x)] = ink ? 1 : 0;
        }
    }
    return p;
}

Bytes dcx(const std::vector<BitPage>& pages) {
    Bytes out;
    std::string error;
    if (!encode_dcx(pages, &out, &error)) {
        tool_fail(program, error);
        ++failures;
    }
    return out;
}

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
    seed("capture", "scrambled_ega16_64x12", scrambled_copy(graphics_capture(0, 64, 12, 4)));
}

void dcx_seeds() {
    seed("dcx", "one_page_64x24", dcx({page(64, 24, 0)}));
    seed("dcx", "three_pages", dcx({page(48, 16, 1), page(100, 9, 2), page(17, 30, 3)}));
    seed("dcx", "scrambled_two_pages", scrambled_copy(dcx({page(40, 20, 4), page(24, 12, 5)})));
}

void work_file_seeds() {
    seed("work_file", "page_40x30", work_file(page(40, 30, 0)));
    seed("work_file", "page_8x1", work_file(page(8, 1, 1)));
    seed("work_file", "page_2400x3", work_file(page(2400, 3, 2)));
    seed("work_file", "page_21x200", work_file(page(21, 200, 3)));
}

void scrambled_slot_seeds() {
    const Bytes capture = graphics_capture(0, 64, 12, 4);
    const Bytes head(capture.begin() + 6, capture.begin() + 70);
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
    seed("scrambled_slot", "dcx_in_a_window",
         slot_input(5, 9000, 700, 8000, head,
                    {{0, 100}, {3, 0}, {0, 10}, {1, 6000}, {0, 300}, {2, -9000}, {0, 5}}));
}

void qvb_seeds() {
    QvbSettings fine;
    fine.dither = dither_atkinson;
    fine.contrast = 120;
    fine.name = "fine lines";
    seed("qvb", "cga_capture",
         joined({text_bytes("C:\\CAPS\\cga.scr -i -e -p0 -v -w11 -h7 -o0 -r0 -s1100 -f800 "
                            "-t100 -b0\r\n"),
                 encode_settings_record(QvbSettings()), graphics_capture(5, 64, 12, 2)}));
    seed("qvb", "vga256_turned",
         joined({text_bytes("pics\\vga.scr -iTMP\\ -eC:\\NX\\ -p0 -v -w11 -h11 -o1 -r1 -s1100 "
                            "-f800 -t150 -b-10\r\n"),
                 encode_settings_record(fine), graphics_capture(4, 32, 8, 8)}));
    seed("qvb", "text_capture",
         joined({text_bytes("my caps\\a b.scr -iD:\\work dir\\ -e -p0 -v -w0 -h0 -o0 -r2 -s0 "
                            "-f0 -t100 -b0\r\n"),
                 encode_settings_record(QvbSettings()), text_capture(3, 40, 4)}));
}

void hotkey_seeds() {
    seed("hotkey", "stored_ctrl_alt",
         joined({Bytes{0x90, 0x19, 0x01}, text_bytes("--adapter=cga\n--memory=64"),
                 text_bytes("Down*2,Return")}));
    seed("hotkey", "foreign_file",
         joined({Bytes{'H', 'K', 9, 9}, text_bytes("--display=headless\n--trace=x\n--\n-ix"),
                 text_bytes("Up Up !Down Shift+Tab Esc")}));
    seed("hotkey", "no_file",
         joined({Bytes{}, text_bytes("--keys=Return\n--adapter=hercules"),
                 text_bytes("Ctrl+End,Alt+F10,a,3,*,Comma*3,Return")}));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    const int status = read_tool_command_line(argc, argv, program, usage, {}, &words);
    if (status >= 0) {
        return status;
    }
    if (words.size() != 1) {
        return tool_usage_error(program, "give the corpus directory");
    }
    root = words[0];
    capture_seeds();
    dcx_seeds();
    work_file_seeds();
    scrambled_slot_seeds();
    qvb_seeds();
    hotkey_seeds();
    return failures == 0 ? 0 : 1;
}
