// DOS file handles over host files. Handles 0 to 4 are the standard devices
// (only 1 and 2, the output ones, can be written); files get 5 and up, as
// under DOS, from a fixed table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "pc/machine_state.h"

namespace pc {

enum : int {
    dos_error_invalid_function = 0x01,
    dos_error_invalid_handle = 0x06,
    dos_error_seek = 0x19,
};

void dos_files_reset() {
    DosFiles& f = machine().files;
    // Before the first reset the table is all zeros; the program's own
    // standard streams (0 to 2) are never a file of the table, so they stay open.
    for (int& fd : f.fd) {
        if (fd > STDERR_FILENO) ::close(fd);
        fd = -1;
    }
}

static int file_fd(int handle) {
    if (handle < int(dos_first_file_handle) || handle >= int(dos_handle_count)) return -1;
    return machine().files.fd[handle];
}

int dos_take_handle(int fd) {
    if (fd < 0) return -1;
    DosFiles& f = machine().files;
    for (unsigned h = dos_first_file_handle; h < dos_handle_count; ++h) {
        if (f.fd[h] < 0) {
            f.fd[h] = fd;
            return int(h);
        }
    }
    // No free handle (DOS error 4): the file is not kept open.
    ::close(fd);
    return -1;
}

// A descriptor opened without waiting is kept only when it is a regular
// file, and then works as any other: DOS knows files only, and a directory
// would give a handle whose every read fails, a FIFO with no writer would
// hold the open for ever, a device would read for ever.
static int regular_file_only(int fd) {
    if (fd < 0) return -1;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The access code is in bits 0-2; the sharing bits (4-6) mean nothing to a
// single program on the host and are ignored.
int dos_open(const char* name, uint8_t access) {
    int flags;
    switch (access & 7) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: return -1;
    }
    std::string path = dos_host_path(name);
    if (path.empty() || dos_fault(FaultOp::open, name, -1) != 0) return -1;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    return dos_take_handle(regular_file_only(fd));
}

// A file is never created through a symbolic link planted under its name:
// in a directory others can write to, that would write wherever the link
// points.
int dos_create(const char* name) {
    std::string path = dos_host_path(name);
    if (path.empty() || dos_fault(FaultOp::create, name, -1) != 0) return -1;
    const int fd =
        ::open(path.c_str(),
               O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    return dos_take_handle(regular_file_only(fd));
}

int dos_read(int handle, void* buffer, unsigned count) {
    int fd = file_fd(handle);
    if (fd < 0 || dos_fault(FaultOp::read, nullptr, fd) != 0) return -1;
    if (count > INT_MAX) count = INT_MAX;
    ssize_t n;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : int(n);
}

int dos_write(int handle, const void* buffer, unsigned count) {
    if (count > INT_MAX) count = INT_MAX;
    if (handle == 1 || handle == 2) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (unsigned i = 0; i < count; ++i) dos_putc(bytes[i]);
        return int(count);
    }
    int fd = file_fd(handle);
    if (fd < 0) return -1;
    // A full disk takes what fits and then nothing: DOS reports it as a
    // write of fewer bytes than asked, without an error.
    const bool full_before = dos_disk_full();
    if (dos_fault(FaultOp::write, nullptr, fd) != 0) {
        if (!dos_disk_full() || full_before) return -1;
        count /= 2;
    } else if (full_before) {
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    unsigned done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done != 0 ? int(done) : -1;
        done += unsigned(n);
    }
    return int(done);
}

int dos_close(int handle) {
    int fd = file_fd(handle);
    if (fd < 0) return -1;
    // A close that fails still frees the handle, as DOS does.
    const bool failed = dos_fault(FaultOp::close, nullptr, fd) != 0;
    machine().files.fd[handle] = -1;
    return ::close(fd) == 0 && !failed ? 0 : -1;
}

bool dos_delete(const char* name) {
    std::string path = dos_host_path(name);
    return !path.empty() && dos_fault(FaultOp::remove, name, -1) == 0 &&
           ::unlink(path.c_str()) == 0;
}

int dos_seek(int handle, int whence, int32_t* position) {
    int fd = file_fd(handle);
    int error = 0;
    if (fd < 0) {
        error = dos_error_invalid_handle;
    } else if (const int fault = dos_fault(FaultOp::seek, nullptr, fd); fault != 0) {
        error = fault;
    } else if (whence < 0 || whence > 2) {
        error = dos_error_invalid_function;
    } else {
        off_t base = 0;
        if (whence == 1) base = ::lseek(fd, 0, SEEK_CUR);
        if (whence == 2) {
            struct stat st;
            base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
        }
        off_t target = base + off_t(*position);
        // A position before the start, or one a 32-bit position cannot
        // carry, is refused and the file position stays where it was.
        if (base < 0 || target < 0 || target > INT32_MAX || ::lseek(fd, target, SEEK_SET) < 0) {
            error = dos_error_seek;
        } else {
            *position = int32_t(target);
            return 0;
        }
    }
    *position = -1;
    return error;
}

bool dos_rename(const char* from, const char* to) {
    std::string source = dos_host_path(from);
    std::string target = dos_host_path(to);
    return !source.empty() && !target.empty() && dos_fault(FaultOp::rename, from, -1) == 0 &&
           std::rename(source.c_str(), target.c_str()) == 0;
}

}  // namespace pc
