// A write error the kernel itself reports, without root: while a
// TFileSizeLimit lives, this process may not write beyond Bytes into any
// file (the write fails with EFBIG instead of raising SIGXFSZ).
#pragma once

#include <sys/resource.h>

#include <csignal>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FEarlier);
        FEarlierHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FEarlier;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FEarlier);
        std::signal(SIGXFSZ, FEarlierHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FEarlier{};
    void (*FEarlierHandler)(int) = nullptr;
};
