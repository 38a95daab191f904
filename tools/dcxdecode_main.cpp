// dcxdecode: decodes every page of a DCX file through the viewer's own page
// access, or builds each page's reduced copy through the viewer's work-file
// build, and optionally writes the result as PBM images. bench/compare uses it
// to time the page decoder against other programs and to check that the
// pixels agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fileaccess/run_settings.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "pageviewer/page_access.h"
#include "pageviewer/work_file.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/platform.h"
#include "tools/tool_options.h"

namespace {

const char usage[] = "Usage: dcxdecode [options] FILE.dcx\n"
                     "Decodes every page of a DCX file with the viewer's page decoder.\n"
                     "\n"
                     "Options:\n"
                     "  --reduce=N      build each page's copy reduced by N (2 or 3) as the\n"
                     "                  multi-page viewer's work files are built, instead of\n"
                     "                  decoding the page alone\n"
                     "  --out=PATTERN   write each page (or reduced copy) as a PBM image; %d in\n"
                     "                  PATTERN stands for the page number from 0\n"
                     "  --pages=N       only the first N pages\n"
                     "  --help          show this text\n"
                     "Without --out nothing is written: the run only decodes.\n";

constexpr char program[] = "dcxdecode";

int fail(const std::string& message) {
    return tool_fail(program, message);
}

// Nobody types keys: every poll finds none, so a build runs to its end.
struct NoKeys : pc::Host {
    void wait_for_key() override { pc::key_push(pc::Key{27, 0x01, 0}); }
};

std::string page_file(const std::string& pattern, int page) {
    const size_t at = pattern.find("%d");
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + std::to_string(page) + pattern.substr(at + 2);
}

// Rows of 1-bit pixels, 1 = ink, as PBM (P4, where 1 is black too).
bool write_pbm(const std::string& path, int bytes_per_row, int rows,
               const std::vector<uint8_t>& bits) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P4\n%d %d\n", bytes_per_row * 8, rows);
    const size_t n = size_t(bytes_per_row) * size_t(rows);
    const bool ok = std::fwrite(bits.data(), 1, n, out) == n;
    return std::fclose(out) == 0 && ok;
}

struct Options {
    int reduce = 0;  // 0: decode only
    int pages = -1;  // -1: all
    std::string out;
    std::string file;
};

// Decodes one page row by row into bits (kept only when they are written).
void decode_page(int slot, int16_t page, const Options& options, std::vector<uint8_t>* bits,
                 int16_t* row_bytes, int16_t* rows) {
    open_dcx_page(slot, page, row_bytes, rows);
    uint8_t row[page_row_buffer_size + 1];
    const bool keep = !options.out.empty();
    if (keep) bits->assign(size_t(*row_bytes) * size_t(*rows), 0);
    for (int16_t y = 0; y < *rows; ++y) {
        read_page_row(slot, row, int16_t(*row_bytes * 8), 0);
        if (keep) {
            for (int16_t i = 0; i < *row_bytes; ++i)
                (*bits)[size_t(y) * size_t(*row_bytes) + size_t(i)] = row[i];
        }
    }
}

// Builds the page's work file of this index to its end, as the viewer does
// while it waits for a key, and reads it back when it is to be written.
bool reduce_page(int slot, int16_t page, int16_t index, const Options& options,
                 std::vector<uint8_t>* bits, int16_t* out_bytes, int16_t* out_rows) {
    int16_t row_bytes = 0, rows = 0;
    open_dcx_page(slot, page, &row_bytes, &rows);
    int32_t start = 0;
    tell_page_row(slot, &start);
    WorkRecord* record = work_record(index);
    release_work_file(record, index);
    reset_work_record(record, page);
    if (!create_work_file(record, index, row_bytes, rows, start)) return false;
    while (record->state == work_being_built) {
        if (!build_work_file_step(slot, record)) return false;
    }
    const int16_t factor = work_file_factor(index);
    *out_bytes = int16_t(row_bytes / factor);
    *out_rows = int16_t(rows / factor);
    if (options.out.empty()) return true;
    if (!open_finished_work_file(record, index)) return false;
    int32_t position = 13;  // behind the "workfile" header
    vfile_seek(record->handle, 0, &position);
    const int n = *out_bytes * *out_rows;
    bits->assign(size_t(n), 0);
    const bool ok = vfile_read(record->handle, bits->data(), n) == n;
    release_work_file(record, index);
    return ok;
}

int run(const Options& options, const std::string& scratch) {
    NoKeys host;
    pc::machine_reset();
    pc::set_host(&host);
    platform_reset();
    slots_reset();
    wfile_reset();
    vfile_reset();
    page_decoder_reset();
    settings_reset();
    settings_set_intermediate_directory(scratch.c_str());

    const int slot = slot_open(options.file.c_str(), 0);
    if (slot < 0) return fail("cannot open " + options.file);
    if (!is_dcx_file(slot)) return fail(options.file + " is not a DCX file");
    int pages = dcx_page_count(slot);
    if (options.pages >= 0 && options.pages < pages) pages = options.pages;

    const int16_t index = options.reduce == 3 ? 0 : 1;
    if (options.reduce) work_files_begin();
    std::vector<uint8_t> bits;
    int status = 0;
    for (int16_t page = 0; page < pages && status == 0; ++page) {
        int16_t bytes = 0, rows = 0;
        if (options.reduce) {
            if (!reduce_page(slot, page, index, options, &bits, &bytes, &rows)) {
                status = fail("the reduced copy of page " + std::to_string(page) +
                              " could not be built");
            }
        } else {
            decode_page(slot, page, options, &bits, &bytes, &rows);
        }
        if (status == 0 && !options.out.empty() &&
            !write_pbm(page_file(options.out, page), bytes, rows, bits)) {
            status = fail("cannot write " + page_file(options.out, page));
        }
    }
    if (options.reduce) work_files_end();
    slot_close(slot);
    pc::set_host(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string reduce, out, pages;
    bool reduce_given = false, out_given = false, pages_given = false;
    std::vector<std::string> files;
    const int status = read_tool_command_line(argc, argv, program, usage,
                                              {{"--reduce", &reduce, &reduce_given},
                                               {"--out", &out, &out_given},
                                               {"--pages", &pages, &pages_given}},
                                              &files);
    if (status >= 0) return status;
    if (reduce_given) {
        if (reduce != "2" && reduce != "3")
            return tool_usage_error(program, "bad value for --reduce: '" + reduce + "' (2 or 3)");
        options.reduce = reduce[0] - '0';
    }
    if (out_given) options.out = out;
    if (pages_given) {
        char* end = nullptr;
        const long n = std::strtol(pages.c_str(), &end, 10);
        if (pages.empty() || *end != '\0' || n < 0 || n > dcx_max_pages)
            return tool_usage_error(program, "bad value for --pages: '" + pages + "' (0 to 1024)");
        options.pages = int(n);
    }
    if (files.size() != 1) return tool_usage_error(program, "give one DCX file");
    options.file = files[0];

    // The work files go to a directory of their own, removed afterwards;
    // kept in the memory block, as they are for a fax page, they never
    // reach it.
    std::string scratch = (std::filesystem::temp_directory_path() / "dcxdecode-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) return fail("cannot make a scratch directory");
    const int result = run(options, scratch);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
