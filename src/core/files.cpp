// Opening the game's files safely: only regular files are read, and files the game writes are made afresh and kept.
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
    struct stat st {};
    int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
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

std::string saveProblem;

bool close_synced(std::FILE* f)
{
    if (f == nullptr) {
        errno = EBADF;
        return false;
    }
    // The first failure is the one that says why; a write that failed earlier (a full disk met
    // in the middle of a recording) leaves the stream's error flag set and counts too.
    int err = std::ferror(f) != 0 ? (errno != 0 ? errno : EIO) : 0;
    if (std::fflush(f) != 0 && err == 0)
        err = errno != 0 ? errno : EIO;
    if (::fsync(::fileno(f)) != 0 && err == 0)
        err = errno;
    if (std::fclose(f) != 0 && err == 0)
        err = errno != 0 ? errno : EIO;
    errno = err;
    return err == 0;
}

bool sync_folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder (EINVAL); their renames are as durable as they get.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

int write_file_safely(const std::string& path, const void* bytes, size_t size)
{
    const std::string temp = path + ".new";
    std::FILE* f = create_fresh_file(temp);
    if (f == nullptr)
        return errno != 0 ? errno : EIO;
    errno = 0;
    int err = 0;
    if (size > 0 && std::fwrite(bytes, 1, size, f) != size)
        err = errno != 0 ? errno : EIO;
    if (!close_synced(f) && err == 0)
        err = errno;
    if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return err;
    }
    // The rename is done; only a failed sync of the folder is left to report.
    return sync_folder_of(path) ? 0 : errno;
}

int read_file_whole(const std::string& path, std::string& text, size_t limit)
{
    text.clear();
    std::FILE* f = open_regular_file(path);
    if (f == nullptr)
        return errno != 0 ? errno : ENOENT;
    char chunk[8192];
    int err = 0;
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (text.size() + n > limit) {
            err = EFBIG;
            break;
        }
        text.append(chunk, n);
        if (n < sizeof chunk) {
            if (std::ferror(f) != 0)
                err = errno != 0 ? errno : EIO;
            break;
        }
    }
    std::fclose(f);
    if (err != 0)
        text.clear();
    return err;
}

std::string save_problem_words(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "disk full";
    case EROFS:
        return "read-only folder";
    case EACCES:
    case EPERM:
        return "no permission";
    default:
        return std::strerror(err);
    }
}

void report_save_problem(const std::string& what, int err)
{
    saveProblem = save_problem_words(err);
    std::fprintf(stderr, "cliffhop: could not save %s: %s (%s); what was there is kept\n", what.c_str(),
                 saveProblem.c_str(), std::strerror(err));
    std::fflush(stderr);
}

void clear_save_problem()
{
    saveProblem.clear();
}
