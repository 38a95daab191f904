// workmake: writes a work file (the viewer's uncompressed 1-bit image format)
// from a 1-bit image.
#include "tools/capture_writer.h"
#include "tools/tool_options.h"
#include "tools/work_writer.h"

#include <cstdio>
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

constexpr char program[] = "workmake";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    int threshold = 128;
    // A status of zero or more is the exit status of a run that is already over, so main returns
    // it unchanged; only a negative one lets the conversion go on.
    const int status =
        read_image_tool_command_line(argc, argv, program, usage, &threshold, nullptr, &files);
    if (status >= 0) {
        return status;
    }
    std::string error;
    // Exactly two names are needed, because files[0] is taken as the output and files[1] as the
    // image, in the order of the usage text.
    if (files.size() != 2) {
        return tool_usage_error(program, "give the output file and one image");
    }
    BitPage page;
    if (!read_page_image(files[1], threshold, &page, &error)) {
        return tool_fail(program, error);
    }
    std::vector<uint8_t> work;
    if (!encode_work_file(page, &work, &error)) {
        return tool_fail(program, error);
    }
    // The whole work file is built in memory first, so an image that cannot be read or encoded
    // returns before the output is touched.
    if (!write_bytes_file(files[0], work, &error)) {
        return tool_fail(program, error);
    }
    // The bytes per row are rounded up to whole bytes: 2400 pixels give 300, and 9 pixels give 2.
    std::printf("workmake: wrote %s: %d x %d pixels, %d bytes per row, %zu bytes\n",
                files[0].c_str(), page.width, page.height, (page.width + 7) / 8, work.size());
    return 0;
}
