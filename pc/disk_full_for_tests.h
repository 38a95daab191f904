// A full disk for a test that runs the system in its own process: while a
// DiskFullAfter lives, no file of the process grows past the size given, and
// a write past it fails as on a full disk (SIGXFSZ, which would end the
// process, is ignored meanwhile). Programs started meanwhile inherit both.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace pc {

class DiskFullAfter {
  public:
    explicit DiskFullAfter(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &old_action_);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAfter() {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        sigaction(SIGXFSZ, &old_action_, nullptr);
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

  private:
    rlimit old_limit_{};
    struct sigaction old_action_ {};
};

}  // namespace pc
