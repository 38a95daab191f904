#include "fileaccess/wfile.h"

#include <cstdint>
#include <cstring>

#include "screen/platform.h"

namespace {

struct WriteStream {
    uint8_t buffer[wfile_buffer_size];
    int fill;    // bytes waiting in the buffer
    int open;    // 1 between wfile_create and wfile_close or a failed write
};

WriteStream write_stream{};

// Writes the buffered bytes. Only a whole write counts as success: a
// partial one has lost bytes, and a file missing bytes in its middle is
// worse than a file reported as failed.
int flush(int handle) {
    const int written = file_write(handle, write_stream.buffer, unsigned(write_stream.fill));
    const int wanted = write_stream.fill;
    write_stream.fill = 0;
    if (written == wanted) {
        return written;
    }
    write_stream.open = 0;
    return written <= 0 ? written : -1;
}

}  // namespace

int wfile_create(const char* name, int mode) {
    (void)mode;
    write_stream.fill = 0;
    write_stream.open = 1;
    const int handle = file_create(name);
    if (handle < 0) {
        write_stream.open = 0;
    }
    return handle;
}

int wfile_write(int handle, const void* bytes, int n) {
    if (n < 0 || (bytes == nullptr && n > 0)) {
        return 0;
    }
    if (!write_stream.open) {
        return n;
    }
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    int remaining = n;
    while (remaining > 0) {
        if (write_stream.fill == wfile_buffer_size) {
            const int result = flush(handle);
            if (result != wfile_buffer_size) {
                return result;
            }
        }
        const int space = wfile_buffer_size - write_stream.fill;
        const int take = remaining < space ? remaining : space;
        std::memcpy(write_stream.buffer + write_stream.fill, in, size_t(take));
        write_stream.fill += take;
        in += take;
        remaining -= take;
    }
    return n;
}

int wfile_close(int handle) {
    bool written_whole = true;
    if (write_stream.open && write_stream.fill > 0) {
        const int wanted = write_stream.fill;
        written_whole = flush(handle) == wanted;
    }
    const int closed = file_close(handle);
    write_stream.open = 0;
    write_stream.fill = 0;
    return written_whole ? closed : -1;
}

void wfile_reset() {
    write_stream.open = 0;
    write_stream.fill = 0;
}
