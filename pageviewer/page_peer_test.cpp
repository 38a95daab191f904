// Page access on whole DCX files written by others: the project's DCX writer
// and ImageMagick's convert, decoded row by row and compared with the pages
// themselves and with what Pillow sees in the same files. The peers are
// started with an argument list; a test that needs one that is not installed
// is skipped (.ci/install-packages installs both).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/spawn_for_tests.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_test_support.h"
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"

namespace {

using PagePeers = PageTest;

bool pixel(const uint8_t* row, int i) {
    return (row[i / 8] >> (7 - i % 8)) & 1;
}

// A fax-like page: white with horizontal runs of ink of random lengths, some
// rows left blank, so the writer's runs and literals both occur.
BitPage fax_page(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    BitPage page;
    page.width = width;
    page.height = height;
    page.ink.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        if (random() % 5 == 0) continue;
        int x = int(random() % 40);
        while (x < width) {
            const int ink = 1 + int(random() % 12);
            for (int i = x; i < x + ink && i < width; ++i)
                page.ink[size_t(y * width + i)] = 1;
            x += ink + 1 + int(random() % 90);
        }
    }
    return page;
}

// The first existing program of the candidates, then of the PATH.
std::string find_program(const std::vector<std::string>& candidates, const std::string& name) {
    for (const std::string& c : candidates) {
        if (access(c.c_str(), X_OK) == 0) return c;
    }
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string p = dir + "/" + name;
        if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// A Python that has Pillow: Debian's first.
std::string find_pillow_python(const std::string& scratch) {
    for (const std::string& candidate :
         {std::string("/usr/bin/python3"), find_program({}, "python3")}) {
        if (candidate.empty() || access(candidate.c_str(), X_OK) != 0) continue;
        if (pc::run_program_file(candidate, {"-c", "import PIL.Image"}, scratch).status == 0) {
            return candidate;
        }
    }
    return "";
}

// What Pillow decodes of every page of a DCX file, in the layout of a PCX
// row: the planes of a row one after the other. For each page the manifest
// holds: mode, width, height, planes, bytes per plane row in the dump, and
// the bits of a plane row that are pixels.
const char pillow_dump[] = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1])
with open(sys.argv[2], "w") as manifest, open(sys.argv[3], "wb") as data:
    manifest.write("%d\n" % image.n_frames)
    for k in range(image.n_frames):
        image.seek(k)
        width, height = image.size
        planes = list(image.split()) if image.mode == "RGB" else [image]
        bits = width if image.mode == "1" else 8 * width
        dumps = [p.tobytes() for p in planes]
        stride = len(dumps[0]) // height
        manifest.write("%s %d %d %d %d %d\n" % (image.mode, width, height, len(planes), stride, bits))
        for y in range(height):
            for d in dumps:
                data.write(d[y * stride:(y + 1) * stride])
)";

struct PillowPage {
    std::string mode;
    int width = 0, height = 0, planes = 0, stride = 0, bits = 0;
    std::vector<uint8_t> rows; // height × planes × stride
};

std::vector<PillowPage> pillow_pages(const std::string& python, const std::string& dcx,
                                     const std::string& dir) {
    const std::string manifest_path = dir + "/pillow.txt", data_path = dir + "/pillow.bin";
    const pc::ProgramRun run =
        pc::run_program_file(python, {"-c", pillow_dump, dcx, manifest_path, data_path}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    std::stringstream manifest(pc::read_whole_file(manifest_path));
    const std::string data = pc::read_whole_file(data_path);
    size_t at = 0;
    int count = 0;
    manifest >> count;
    std::vector<PillowPage> pages(size_t(count > 0 ? count : 0));
    for (PillowPage& p : pages) {
        manifest >> p.mode >> p.width >> p.height >> p.planes >> p.stride >> p.bits;
        const size_t n = size_t(p.height) * size_t(p.planes) * size_t(p.stride);
        if (at + n > data.size()) break;
        p.rows.assign(data.begin() + long(at), data.begin() + long(at + n));
        at += n;
    }
    return pages;
}

// The fields of page k's PCX header that the decoder reads.
struct StoredGeometry {
    int planes, bytes_per_line;
};

StoredGeometry stored_geometry(const std::vector<uint8_t>& file, int page) {
    auto le32 = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
               uint32_t(file[at + 3]) << 24;
    };
    const size_t offset = le32(4 + 4 * size_t(page));
    return {file[offset + 65], int(file[offset + 66] | file[offset + 67] << 8)};
}

// Decodes every row of every page and compares each delivered pixel that is
// a pixel of the image with Pillow's, complemented. Rows wider than 250
// bytes are cut; the pixels kept must still agree.
void expect_rows_match_pillow(int slot, const std::vector<uint8_t>& file,
                              const std::vector<PillowPage>& pillow) {
    ASSERT_EQ(dcx_page_count(slot), int16_t(pillow.size()));
    for (size_t k = 0; k < pillow.size(); ++k) {
        const PillowPage& p = pillow[k];
        const StoredGeometry g = stored_geometry(file, int(k));
        ASSERT_EQ(g.planes, p.planes) << "page " << k;
        int16_t width = 0, rows = 0;
        open_dcx_page(slot, int16_t(k), &width, &rows);
        const int stored_width = g.planes * g.bytes_per_line;
        ASSERT_EQ(width, stored_width < 250 ? stored_width : 250) << "page " << k;
        ASSERT_EQ(rows, p.height) << "page " << k;
        int wrong = 0;
        for (int y = 0; y < rows; ++y) {
            uint8_t row[page_row_buffer_size + 1] = {};
            ASSERT_EQ(read_page_row(slot, row, int16_t(width * 8), 0), width * 8);
            const uint8_t* theirs = p.rows.data() + size_t(y) * size_t(p.planes * p.stride);
            for (int i = 0; i < width * 8; ++i) {
                const int plane = i / (g.bytes_per_line * 8);
                const int within = i % (g.bytes_per_line * 8);
                if (within >= p.bits) continue; // the padding behind a plane's pixels
                const bool expected = !pixel(theirs + plane * p.stride, within);
                if (pixel(row, i) != expected && ++wrong <= 5) {
                    ADD_FAILURE() << "page " << k << " row " << y << " pixel " << i;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "page " << k;
        EXPECT_EQ(page_at_end(), 1);
    }
}

TEST_F(PagePeers, pages_of_the_dcx_writer_decode_to_their_ink_plain_and_scrambled) {
    // Odd and even widths, a width past the row buffer, and tiny pages.
    const std::vector<BitPage> pages = {fax_page(1727, 90, 1), fax_page(1728, 60, 2),
                                        fax_page(2100, 30, 3), fax_page(1, 5, 4),
                                        fax_page(13, 7, 5)};
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(encode_dcx(pages, &file, &error)) << error;
    for (const bool scrambled : {false, true}) {
        const int slot = open_bytes(scrambled ? scrambled_copy(file) : file, "writer.dcx");
        ASSERT_EQ(slot, 0); // slot 0 reads scrambled files
        ASSERT_EQ(is_dcx_file(slot), 1);
        ASSERT_EQ(dcx_page_count(slot), int16_t(pages.size()));
        for (size_t k = 0; k < pages.size(); ++k) {
            const BitPage& page = pages[k];
            int16_t width = 0, rows = 0;
            open_dcx_page(slot, int16_t(k), &width, &rows);
            const int bytes_per_line = pcx_bytes_per_line(page.width);
            ASSERT_EQ(width, bytes_per_line < 250 ? bytes_per_line : 250);
            ASSERT_EQ(rows, page.height);
            const int shown = page.width < width * 8 ? page.width : width * 8;
            int wrong = 0;
            for (int y = 0; y < rows; ++y) {
                uint8_t row[page_row_buffer_size + 1] = {};
                ASSERT_EQ(read_page_row(slot, row, int16_t(width * 8), 0), width * 8);
                for (int x = 0; x < shown; ++x) {
                    const bool ink = page.ink[size_t(y) * size_t(page.width) + size_t(x)] != 0;
                    wrong += pixel(row, x) != ink;
                }
                // The padding of a stored row is paper.
                for (int x = shown; x < width * 8; ++x)
                    wrong += pixel(row, x);
            }
            EXPECT_EQ(wrong, 0) << "page " << k << (scrambled ? ", scrambled" : "");
            EXPECT_EQ(page_at_end(), 1);
        }
        slot_close(slot);
    }
}

TEST_F(PagePeers, pages_of_the_dcx_writer_decode_as_pillow_sees_them_complemented) {
    const std::string python = find_pillow_python(dir_.string());
    if (python.empty()) GTEST_SKIP() << "python3 with Pillow (python3-pil) is not installed";
    const std::vector<BitPage> pages = {fax_page(1727, 80, 11), fax_page(1700, 40, 12),
                                        fax_page(2100, 20, 13), fax_page(9, 3, 14)};
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(encode_dcx(pages, &file, &error)) << error;
    const std::string p = write_file("writer.dcx", file);
    const std::vector<PillowPage> pillow = pillow_pages(python, p, dir_.string());
    ASSERT_EQ(pillow.size(), pages.size());
    const int slot = slot_open(p.c_str(), 0);
    ASSERT_GE(slot, 0);
    expect_rows_match_pillow(slot, file, pillow);
}

// A PBM (P4) image of the page.
std::vector<uint8_t> pbm(const BitPage& page) {
    const std::string head =
        "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    const size_t line = size_t((page.width + 7) / 8);
    for (int y = 0; y < page.height; ++y) {
        std::vector<uint8_t> row(line, 0);
        for (int x = 0; x < page.width; ++x) {
            if (page.ink[size_t(y) * size_t(page.width) + size_t(x)]) {
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// A PPM (P6) image of random colours, which ImageMagick stores in three
// planes of one byte per pixel.
std::vector<uint8_t> colour_ppm(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    const std::string head =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    for (int i = 0; i < width * height * 3; ++i) {
        // Runs of equal bytes as well as single ones.
        out.push_back(random() % 3 == 0 && out.size() > head.size() ? out.back()
                                                                    : uint8_t(random()));
    }
    return out;
}

TEST_F(PagePeers, pages_written_by_imagemagick_decode_as_pillow_sees_them_complemented) {
    const std::string convert = find_program({"/usr/bin/convert"}, "convert");
    if (convert.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::string python = find_pillow_python(dir_.string());
    if (python.empty()) GTEST_SKIP() << "python3 with Pillow (python3-pil) is not installed";

    // ImageMagick keeps a two-colour GIF in one plane of one bit per pixel,
    // and writes PBM and PPM pages as three planes of one byte per pixel.
    const std::string fax_pbm = write_file("fax.pbm", pbm(fax_page(1727, 120, 21)));
    const std::string fax_gif = path("fax.gif");
    pc::ProgramRun run = pc::run_program_file(convert, {fax_pbm, fax_gif}, dir_.string());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string small_pbm = write_file("small.pbm", pbm(fax_page(13, 9, 22)));
    const std::string small_gif = path("small.gif");
    run = pc::run_program_file(convert, {small_pbm, small_gif}, dir_.string());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string narrow_pbm = write_file("narrow.pbm", pbm(fax_page(75, 20, 23)));
    const std::string colour = write_file("colour.ppm", colour_ppm(60, 40, 24));
    const std::string dcx = path("peer.dcx");
    run = pc::run_program_file(convert, {fax_gif, colour, narrow_pbm, fax_pbm, small_gif, dcx},
                               dir_.string());
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(read_bytes_file(dcx, &file, &error)) << error;
    const std::vector<PillowPage> pillow = pillow_pages(python, dcx, dir_.string());
    ASSERT_EQ(pillow.size(), 5u);
    // The pages are what this test is about: a 1727-pixel page in one plane,
    // pages of three planes that fit the row buffer, and one that is cut.
    const StoredGeometry fax = stored_geometry(file, 0), rgb = stored_geometry(file, 1),
                         narrow = stored_geometry(file, 2), wide = stored_geometry(file, 3);
    EXPECT_EQ(pillow[0].width, 1727);
    EXPECT_EQ(fax.planes, 1);
    EXPECT_EQ(rgb.planes, 3);
    EXPECT_EQ(narrow.planes, 3);
    EXPECT_LE(narrow.planes * narrow.bytes_per_line, 250);
    EXPECT_GT(wide.planes * wide.bytes_per_line, 250);

    const int slot = slot_open(dcx.c_str(), 0);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(is_dcx_file(slot), 1);
    expect_rows_match_pillow(slot, file, pillow);
}

} // namespace
