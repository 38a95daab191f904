// dcxmake: writes a DCX file (multi-page two-colour PCX) from 1-bit images,
// one page per image.
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"

#include <cstdio>
#include <cstdlib>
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

int fail(const std::string& message) {
    std::fprintf(stderr, "dcxmake: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool scramble = false;
    int threshold = 128;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--scramble") {
            scramble = true;
        } else if (arg.rfind("--threshold=", 0) == 0) {
            std::string error;
            if (!parse_threshold(arg.substr(12), &threshold, &error)) {
                return fail(error);
            }
        } else if (arg.rfind("--", 0) == 0) {
            return fail("unknown option " + arg + " (see --help)");
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() < 2) {
        return fail("give the output file and at least one page image (see --help)");
    }
    std::vector<BitPage> pages(files.size() - 1);
    std::string error;
    for (size_t i = 1; i < files.size(); ++i) {
        if (!read_page_image(files[i], threshold, &pages[i - 1], &error)) {
            return fail(error);
        }
    }
    std::vector<uint8_t> dcx;
    if (!encode_dcx(pages, &dcx, &error)) {
        return fail(error);
    }
    if (scramble) {
        dcx = scrambled_copy(dcx);
    }
    if (!write_bytes_file(files[0], dcx, &error)) {
        return fail(error);
    }
    std::printf("dcxmake: wrote %s: %zu page%s, %zu bytes%s\n", files[0].c_str(), pages.size(),
                pages.size() == 1 ? "" : "s", dcx.size(), scramble ? ", scrambled" : "");
    return 0;
}
