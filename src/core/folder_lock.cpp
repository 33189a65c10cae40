// The lock on the game's folder: one game at a time keeps its settings, replays and tables there.
#include "core/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const FOLDER_LOCK_NAME = "cliffhop.lock";

namespace {

// An flock on an open file: it belongs to this open file, so nothing else this process opens
// or closes can drop it (as closing any descriptor drops a POSIX record lock), and it goes with
// the process, however that ends. Only the folder it was taken in counts.
int lockFd = -1;
dev_t lockDev = 0;
ino_t lockIno = 0;

bool in_locked_folder()
{
    struct stat st {};
    return lockFd >= 0 && ::stat(".", &st) == 0 && st.st_dev == lockDev && st.st_ino == lockIno;
}

// The lock file, opened without following a link and never waited on; only a regular file will do.
int open_lock_file(int flags)
{
    const int fd = ::open(FOLDER_LOCK_NAME, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A lock file that cannot be opened is made usable again. The player's own file only needs its
// permissions back, and keeps the lock any game holds on it; anything else under the name (a
// link, a socket, a pipe, another user's file) is no lock of a game here and is made anew.
int remake_lock_file(std::string& why)
{
    struct stat st {};
    if (::lstat(FOLDER_LOCK_NAME, &st) == 0 && S_ISREG(st.st_mode) && ::chmod(FOLDER_LOCK_NAME, 0644) == 0) {
        const int fd = open_lock_file(O_RDWR);
        if (fd >= 0)
            return fd;
    }
    if (::lstat(FOLDER_LOCK_NAME, &st) == 0 && S_ISDIR(st.st_mode)) {
        why = std::string(FOLDER_LOCK_NAME) + " is a folder";
        return -1;
    }
    if (::unlink(FOLDER_LOCK_NAME) != 0 && errno != ENOENT) {
        why = std::string("cannot remove ") + FOLDER_LOCK_NAME + ": " + std::strerror(errno);
        return -1;
    }
    const int fd = open_lock_file(O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0)
        why = std::string("cannot make ") + FOLDER_LOCK_NAME + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

int take_folder_lock(std::string* why)
{
    if (in_locked_folder())
        return FOLDER_LOCK_HELD;
    release_folder_lock();
    struct stat folder {};
    if (::stat(".", &folder) != 0)
        return FOLDER_LOCK_NONE;
    int fd = open_lock_file(O_RDWR | O_CREAT);
    if (fd < 0)
        fd = open_lock_file(O_RDONLY);
    if (fd < 0) {
        // Only a folder nothing can be written to may go unlocked: no file in it can change.
        if (::access(".", W_OK) != 0)
            return FOLDER_LOCK_NONE;
        std::string reason;
        fd = remake_lock_file(reason);
        if (fd < 0) {
            if (why != nullptr)
                *why = reason;
            return FOLDER_LOCK_BROKEN;
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return FOLDER_LOCK_TAKEN;
        if (why != nullptr)
            *why = std::string("cannot lock ") + FOLDER_LOCK_NAME + ": " + std::strerror(err);
        return FOLDER_LOCK_BROKEN;
    }
    lockFd = fd;
    lockDev = folder.st_dev;
    lockIno = folder.st_ino;
    return FOLDER_LOCK_HELD;
}

bool folder_lock_held()
{
    return in_locked_folder();
}

void release_folder_lock()
{
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
}
