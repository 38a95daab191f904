// The plain copy of a capture that the format program could not read as it
// stands: a scrambled capture, or one inside a window of a larger file.
#include "conversion/conversion.h"
#include "fileaccess/bytes.h"
#include "fileaccess/run_settings.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/wfile.h"
#include "screen/format.h"
#include "screen/platform.h"

namespace {

char fold(char c) {
    if (c == '/') {
        return '\\';
    }
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// DOS names carry no case and either slash.
bool names_match(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (fold(*a) != fold(*b)) {
            return false;
        }
    }
    return *a == *b;
}

int32_t file_length(int handle) {
    int32_t position = 0;
    if (file_seek(handle, 2, &position) != 0) {
        return -1;
    }
    int32_t start = 0;
    file_seek(handle, 0, &start);
    return position;
}

// 1 when the two files hold the same stored bytes from first to last.
bool same_stored_bytes(const char* a, const char* b) {
    const int ha = file_open(a, 0);
    const int hb = ha < 0 ? -1 : file_open(b, 0);
    bool same = ha >= 0 && hb >= 0;
    if (same) {
        const int32_t length = file_length(ha);
        same = length >= 0 && length == file_length(hb);
    }
    uint8_t piece_a[plain_copy_piece];
    uint8_t piece_b[plain_copy_piece];
    while (same) {
        const int na = file_read(ha, piece_a, sizeof piece_a);
        const int nb = file_read(hb, piece_b, sizeof piece_b);
        if (na != nb || na < 0) {
            same = false;
        } else if (na == 0) {
            break;
        } else {
            same = mem_equal(piece_a, piece_b, unsigned(na)) == 0;
        }
    }
    if (hb >= 0) {
        file_close(hb);
    }
    if (ha >= 0) {
        file_close(ha);
    }
    return same;
}

// Whether writing the copy would overwrite the capture itself: the capture
// was named by the copy's path, or by another spelling of it (then the file
// at the copy's path holds exactly the capture's bytes). Two distinct files
// of equal bytes are taken as one as well, which costs nothing: the capture
// is then handed over as it is.
bool capture_is_the_copy(const char* capture_path, const char* copy_path) {
    if (names_match(capture_path, copy_path)) {
        return true;
    }
    return file_exists(copy_path) == 1 && same_stored_bytes(capture_path, copy_path);
}

// Copies the plain bytes of the slot into the file. A copy the file refuses
// in part (a write or its close failing, as on a full disk), or one cut by a
// capture that could not be read to its end, is deleted: the format program
// would convert a capture cut short, where a missing copy is a file it does
// not find, as when the copy cannot be created.
void copy_slot_to_file(int slot, const char* path) {
    const int handle = wfile_create(path, 0);
    if (handle < 0) {
        return;
    }
    uint8_t piece[plain_copy_piece];
    bool whole = true;
    for (;;) {
        const int n = slot_read(slot, piece, sizeof piece);
        if (n <= 0) {
            break;
        }
        if (wfile_write(handle, piece, n) != n) {
            whole = false;
            break;
        }
    }
    if (slot_read_failed(slot) != 0) {
        whole = false;
    }
    if (wfile_close(handle) != 0 || !whole) {
        file_delete(path);
    }
}

} // namespace

int make_plain_copy(char (&destination)[conversion_path_size], const char* capture_path) {
    // A capture path too long to hand over is never cut (a cut name would
    // name another file): the capture goes over as a plain copy instead.
    const bool fits = capture_path != nullptr && string_length(capture_path) < conversion_path_size;
    char copy_path[conversion_path_size];
    format_string_n(copy_path, sizeof copy_path, "%s%s", run_settings().intermediate_directory,
                    "tempscr.scr");
    int answer = 0;
    if (fits) {
        copy_string(destination, capture_path);
    } else {
        copy_string(destination, copy_path);
        answer = 1;
    }
    const int slot = capture_path == nullptr ? -1 : slot_open(capture_path, 0);
    if (slot >= 0) {
        const bool needs_copy =
            scramble_file_flag() != 0 || run_settings().window_offset > 0 || !fits;
        if (needs_copy && capture_is_the_copy(capture_path, copy_path)) {
            // The copy would overwrite the very capture it is made from (and
            // the clean-up would delete it): it is handed over as it stands,
            // under a name that fits, and nothing is deleted.
            answer = 0;
        } else if (needs_copy) {
            answer = 1;
            copy_string(destination, copy_path);
            copy_slot_to_file(slot, copy_path);
        }
        slot_close(slot);
    } else if (run_settings().window_offset > 0) {
        // A capture inside a larger file that cannot be opened to copy it
        // out is not handed over under its own path: the format program
        // would read the larger file from its start. The copy's path goes
        // over instead and names no file, as when the copy cannot be made.
        answer = 1;
        copy_string(destination, copy_path);
    }
    if (run_settings().window_offset != 0) {
        settings_set_window(0, 0);
    }
    return answer;
}
