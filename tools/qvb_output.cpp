/*
 * Turns a 1-bit image into the bytes of a work file and brings them to disk in two steps: written
 * whole under a temporary name, then renamed. The size check runs before any file is created, and
 * a failure after creation deletes the temporary file and leaves a message for the caller.
 */
#include "tools/qvb_output.h"

#include <algorithm>

#include "pageviewer/work_header.h"
#include "screen/platform.h"

namespace {

// Low byte first: 350 (0x15E) is stored as 5E 01.
void put_word(std::string& bytes, int value) {
    bytes += char(value & 0xFF);
    bytes += char((value >> 8) & 0xFF);
}

bool write_all(int handle, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const unsigned piece = unsigned(std::min<size_t>(bytes.size() - done, 32768));
        if (file_write(handle, bytes.data() + done, piece) != int(piece)) {
            return false;
        }
        done += piece;
    }
    return true;
}

} // namespace

std::string view_file_path(const std::string& intermediate) {
    return intermediate + "view.dat";
}

std::string view_temporary_path(const std::string& intermediate) {
    return intermediate + "qvbview.tmp";
}

std::string work_file_bytes(const BitImage& image) {
    std::string bytes(work_tag, work_tag_length);
    put_word(bytes, image.bytes_per_row);
    put_word(bytes, image.height);
    bytes += char(1);
    bytes.append(image.rows.begin(), image.rows.end());
    return bytes;
}

bool write_view_file(const std::string& intermediate, const BitImage& image, std::string* error) {
    // The upper height limit keeps the value within the two bytes put_word stores. A height of 0
    // passes and gives a header without rows.
    if (image.bytes_per_row < 1 || image.bytes_per_row > work_row_bytes_max || image.height < 0 ||
        image.height > 32767) {
        *error = "the view is too large for a work file";
        return false;
    }
    const std::string temporary = view_temporary_path(intermediate);
    const std::string target = view_file_path(intermediate);
    const int handle = file_create(temporary.c_str());
    if (handle < 0) {
        *error = "cannot create " + temporary;
        return false;
    }
    const bool written = write_all(handle, work_file_bytes(image));
    // The close runs even after a failed write, and its own failure counts as one, before the file
    // is renamed or deleted.
    const bool closed = file_close(handle) == 0;
    if (!written || !closed) {
        file_delete(temporary.c_str());
        *error = "cannot write " + temporary + " whole (is the disk full?)";
        return false;
    }
    if (file_rename(temporary.c_str(), target.c_str()) != 1) {
        file_delete(temporary.c_str());
        *error = "cannot rename " + temporary + " to " + target;
        return false;
    }
    return true;
}
