// workmake: writes a work file (the viewer's uncompressed 1-bit image format)
// from a 1-bit image.
#include "tools/capture_writer.h"
#include "tools/work_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char usage[] = "Usage: workmake [options] OUTPUT.dat IMAGE\n"
                     "Writes a work file, the 1-bit image format the viewer shows, from an image.\n"
                     "\n"
                     "Image: PBM (P1 plain or P4 raw; 1 is black) or PNG of any kind (grey values\n"
                     "below the threshold are black); at most 2400 pixels wide and 32767 rows.\n"
                     "\n"
                     "Options:\n"
                     "  --threshold=N   grey level 1 to 256 below which a PNG pixel is black\n"
                     "                  (default 128)\n"
                     "  --help          show this text\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "workmake: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    int threshold = 128;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg.rfind("--threshold=", 0) == 0) {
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
    if (files.size() != 2) {
        return fail("give the output file and one image (see --help)");
    }
    BitPage page;
    std::string error;
    if (!read_page_image(files[1], threshold, &page, &error)) {
        return fail(error);
    }
    std::vector<uint8_t> work;
    if (!encode_work_file(page, &work, &error)) {
        return fail(error);
    }
    if (!write_bytes_file(files[0], work, &error)) {
        return fail(error);
    }
    std::printf("workmake: wrote %s: %d x %d pixels, %d bytes per row, %zu bytes\n",
                files[0].c_str(), page.width, page.height, (page.width + 7) / 8, work.size());
    return 0;
}
