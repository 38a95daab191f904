// Shared by the page benchmarks: a fax-like page, a temporary directory
// holding a DCX file of such pages, and the VGA viewer screen the page
// viewers paint on.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileaccess/run_settings_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "tools/dcx_writer.h"
#include "viewer/display_select.h"
#include "viewer/settings.h"
#include "viewer/system_reset.h"

namespace bench {

constexpr int fax_width = 1728, fax_height = 2287;

// Lines of text-like ink: words of short strokes on lines 30 rows apart,
// inside white margins, as a typed page scanned at fax resolution (or, with
// another size, a larger scan of the same kind).
inline BitPage fax_page(uint32_t seed = 12345, int width = fax_width, int height = fax_height) {
    BitPage page;
    page.width = width;
    page.height = height;
    page.ink.assign(size_t(width) * size_t(height), 0);
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int line = 120; line + 20 < height - 120; line += 30) {
        int x = 100;
        while (x < width - 100) {
            const int word = 20 + int(next() % 90);
            for (int y = line; y < line + 20; ++y) {
                for (int dx = 0; dx < word && x + dx < width - 100; ++dx) {
                    if (next() % 100 < 35) page.ink[size_t(y) * size_t(width) + size_t(x + dx)] = 1;
                }
            }
            x += word + 12 + int(next() % 20);
        }
    }
    return page;
}

// A temporary directory with fax.dcx holding the pages; removed at exit.
struct DcxFile {
    std::filesystem::path dir;
    std::string dcx;

    explicit DcxFile(const std::vector<BitPage>& pages) {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!encode_dcx(pages, &bytes, &error)) std::abort();
        dcx = (dir / "fax.dcx").string();
        std::ofstream out(dcx, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    ~DcxFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Every store at its start, the host set, work files going to the
// directory, and the VGA 640 x 480 screen the viewers paint on.
inline void start_vga_viewer_screen(pc::Host* host, const std::filesystem::path& work_dir) {
    system_reset(pc::MachineConfig{});
    pc::set_host(host);
    set_directory(settings.intermediate_directory, work_dir.string().c_str());
    j_set_screen(screen_vga_640x480x16);
}

}  // namespace bench
