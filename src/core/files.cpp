// Opening the game's files safely: only regular files are read, and files the game writes are made afresh.
#include "core/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* open_regular_file(const std::string& path, const char* mode)
{
    const bool update = std::strcmp(mode, "r+b") == 0;
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting for
    // one; the flag is dropped again before any read.
    int flags = (update ? O_RDWR | O_NOFOLLOW : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, update ? "r+b" : "rb");
    if (f == nullptr)
        ::close(fd);
    return f;
}

std::FILE* create_fresh_file(const std::string& path)
{
    // Removing the name first and then creating exclusively means that a link of that name, or a
    // file someone swaps in between, makes the create fail rather than be written through.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return nullptr;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr)
        ::close(fd);
    return f;
}

bool close_synced(std::FILE* f)
{
    if (f == nullptr)
        return false;
    bool ok = std::fflush(f) == 0;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
