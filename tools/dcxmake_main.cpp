// dcxmake: writes a DCX file (multi-page two-colour PCX) from 1-bit images,
// one page per image.
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"
#include "tools/tool_options.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char usage[] =
    "Usage: dcxmake [options] OUTPUT.dcx PAGE...\n"
    "Writes a DCX file with one two-colour PCX page per image.\n"
    "\n"
    "Pages: PBM images (P1 plain or P4 raw; 1 is black) or PNG images of any kind\n"
    "(grey values below the threshold are black).\n"
    "\n"
    "Options:\n"
    "  --threshold=N   grey level 1 to 256 below which a PNG pixel is black\n"
    "                  (default 128)\n"
    "  --scramble      write the file scrambled\n"
    "  --help          show this text\n";

constexpr char program[] = "dcxmake";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool scramble = false;
    int threshold = 128;
    // A status of 0 or more means the run is already over and is the exit code; only a negative
    // one lets the work go on.
    const int status =
        read_image_tool_command_line(argc, argv, program, usage, &threshold, &scramble, &files);
    if (status >= 0) {
        return status;
    }
    std::string error;
    if (files.size() < 2) {
        return tool_usage_error(program, "give the output file and at least one page image");
    }
    // files[0] is the output, so image files[i] fills pages[i - 1] and the pages keep the order of
    // the command line.
    std::vector<BitPage> pages(files.size() - 1);
    for (size_t i = 1; i < files.size(); ++i) {
        // The first image that cannot be read ends the run; the output is written last, so nothing
        // has been written by then.
        if (!read_page_image(files[i], threshold, &pages[i - 1], &error)) {
            return tool_fail(program, error);
        }
    }
    std::vector<uint8_t> dcx;
    if (!encode_dcx(pages, &dcx, &error)) {
        return tool_fail(program, error);
    }
    // Scrambling comes after encoding and covers the whole finished file, page table included. The
    // copy replaces dcx, so the size printed below is the size written.
    if (scramble) {
        dcx = scrambled_copy(dcx);
    }
    if (!write_bytes_file(files[0], dcx, &error)) {
        return tool_fail(program, error);
    }
    std::printf("dcxmake: wrote %s: %zu page%s, %zu bytes%s\n", files[0].c_str(), pages.size(),
                pages.size() == 1 ? "" : "s", dcx.size(), scramble ? ", scrambled" : "");
    return 0;
}
