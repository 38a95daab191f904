// Names nobody else can take: files created under a unique name, and the
// run's own directory, which goes with everything in it when the run ends.
//
// Both take the names of one sequence and create exclusively (O_EXCL,
// mkdir), passing over a name that is taken, whatever took it: another run,
// or a symbolic link planted where a name would come. The removal uses only
// system calls, so that a signal handler may call it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/machine_state.h"

namespace pc {

namespace {

// How deep the removal follows directories the format program made inside.
constexpr unsigned removal_depth = 8;
constexpr unsigned removal_passes = 16;

// The finaliser of a 64-bit mixer: neighbouring numbers give unrelated names.
uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

uint64_t random_seed() {
    uint64_t seed = 0;
    if (getentropy(&seed, sizeof seed) == 0) return seed;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return mix(uint64_t(t.tv_sec) * 1000000007ull + uint64_t(t.tv_nsec)) ^ uint64_t(getpid());
}

void name_at(uint32_t index, char (&out)[9]) {
    static const char digits[] = "0123456789ABCDEF";
    const uint32_t value = uint32_t(mix(machine().run.unique_seed + index));
    for (int i = 0; i < 8; ++i)
        out[i] = digits[(value >> (28 - 4 * i)) & 15];
    out[8] = '\0';
}

// The next name of the sequence, which is then used up.
void take_name(char (&out)[9]) {
    DosRun& r = machine().run;
    name_at(r.unique_next, out);
    ++r.unique_next;
}

// The host directory of a DOS directory ("" for the current one), ending in
// '/' when it is not empty.
std::string host_directory(const char* dos_directory) {
    std::string dir = dos_directory[0] == '\0' ? std::string() : dos_host_path(dos_directory);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool dot_or_dot_dot(const char* n) {
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

void empty_directory(int fd, unsigned depth);

// Removes one entry of the open directory: a file or a link as it is, a
// directory (never followed through a link) with what it holds, to the depth
// given.
void remove_entry(int fd, const char* name, unsigned depth) {
    if (unlinkat(fd, name, 0) == 0 || errno != EISDIR || depth == 0) return;
    const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
        empty_directory(sub, depth - 1);
        close(sub);
    }
    unlinkat(fd, name, AT_REMOVEDIR);
}

#if defined(SYS_getdents64) && !defined(__EMSCRIPTEN__)

struct LinuxDirent {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Removes everything in the open directory. The entries are read with the
// system call itself, which a signal handler may make.
void empty_directory(int fd, unsigned depth) {
    alignas(8) char buffer[2048];
    for (unsigned pass = 0; pass < removal_passes; ++pass) {
        bool any = false;
        lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* e = reinterpret_cast<const LinuxDirent*>(buffer + at);
                at += e->reclen;
                if (dot_or_dot_dot(e->name)) continue;
                any = true;
                remove_entry(fd, e->name, depth);
            }
        }
        if (!any) return;
    }
}

#else

// Without that system call (the web page, which has no signals) the entries
// come from a directory stream.
void empty_directory(int fd, unsigned depth) {
    for (unsigned pass = 0; pass < removal_passes; ++pass) {
        const int own = dup(fd);
        DIR* d = own < 0 ? nullptr : fdopendir(own);
        if (d == nullptr) {
            if (own >= 0) close(own);
            return;
        }
        rewinddir(d);
        bool any = false;
        while (dirent* e = readdir(d)) {
            if (dot_or_dot_dot(e->d_name)) continue;
            any = true;
            remove_entry(fd, e->d_name, depth);
        }
        closedir(d);
        if (!any) return;
    }
}

#endif

// Signals are held back while the directory is made and noted, so that a
// handler never sees one made but not yet noted.
struct SignalsHeld {
    sigset_t old;
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

}  // namespace

// So many names taken in a row (dos_unique_attempts) means something is
// wrong with the directory, not that the names ran out.
void dos_unique_name(unsigned n, char (&out)[9]) {
    name_at(machine().run.unique_next + n, out);
}

int dos_create_unique(const char* directory, char* out, size_t size) {
    if (directory == nullptr || out == nullptr) return -1;
    const size_t length = std::strlen(directory);
    if (length + 8 + 1 > size) return -1;
    // A create as any other for the fault plan (which names the directory).
    if (dos_fault(FaultOp::create, directory, -1) != 0) return -1;
    const std::string dir = host_directory(directory);
    for (unsigned attempt = 0; attempt < dos_unique_attempts; ++attempt) {
        char name[9];
        take_name(name);
        const std::string path = dir + name;
        const int fd = ::open(path.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        std::memcpy(out, directory, length);
        std::memcpy(out + length, name, 9);
        const int handle = dos_take_handle(fd);
        if (handle < 0) ::unlink(path.c_str());
        return handle;
    }
    return -1;
}

bool dos_make_run_directory(const char* parent, char* out, size_t size) {
    DosRun& r = machine().run;
    if (parent == nullptr || out == nullptr || r.made) return false;
    const size_t length = std::strlen(parent);
    if (length + 8 + 2 > size) return false;
    const std::string dir = host_directory(parent);
    SignalsHeld held;
    const int parent_fd =
        ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) return false;
    for (unsigned attempt = 0; attempt < dos_unique_attempts; ++attempt) {
        char name[9];
        take_name(name);
        if (mkdirat(parent_fd, name, 0700) != 0) {
            if (errno == EEXIST) continue;
            break;
        }
        std::memcpy(r.name, name, 9);
        r.parent_fd = parent_fd;
        r.made = 1;
        std::memcpy(out, parent, length);
        std::memcpy(out + length, name, 8);
        out[length + 8] = '\\';
        out[length + 9] = '\0';
        return true;
    }
    ::close(parent_fd);
    return false;
}

void dos_remove_run_directory() {
    DosRun& r = machine().run;
    if (!r.made) return;
    r.made = 0;
    const int parent_fd = r.parent_fd;
    const int saved_errno = errno;
    const int fd = openat(parent_fd, r.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        empty_directory(fd, removal_depth);
        close(fd);
    }
    unlinkat(parent_fd, r.name, AT_REMOVEDIR);
    close(parent_fd);
    errno = saved_errno;
}

void dos_run_reset() {
    DosRun& r = machine().run;
    dos_remove_run_directory();
    r.parent_fd = -1;
    r.name[0] = '\0';
    r.child = 0;
    r.interrupted = 0;
    r.unique_seed = random_seed();
    r.unique_next = 0;
}

}  // namespace pc
