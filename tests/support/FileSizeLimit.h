#pragma once
// Test fixture: a disk that refuses writes, for as long as the object lives.

#include <csignal>
#include <sys/resource.h>

// Lowers the process's file-size limit (RLIMIT_FSIZE): a write that would take a file past it
// fails, as on a full disk, for root as well and without any privilege. SIGXFSZ, which would
// otherwise end the process, is ignored meanwhile, so the write returns its error instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        _previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        _ok = ::getrlimit(RLIMIT_FSIZE, &_previous) == 0;
        rlimit lowered = _previous;
        lowered.rlim_cur = bytes;
        _ok = _ok && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previous_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return _ok; }

private:
    rlimit _previous{};
    void (*_previous_handler)(int) = nullptr;
    bool _ok = false;
};
