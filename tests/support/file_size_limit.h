#pragma once
// A full disk, as far as this process sees it: while a FileSizeLimit lives, no file may grow past
// `bytes` (RLIMIT_FSIZE), and a write past it fails with "File too large" instead of raising
// SIGXFSZ. The limit applies to every file the process writes, test output included, so keep the
// object's scope to the one call under test.

#include <csignal>
#include <sys/resource.h>

namespace tess::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

} // namespace tess::testing
