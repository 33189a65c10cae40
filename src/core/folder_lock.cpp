// The lock on the game's folder: one game at a time keeps its settings, replays and tables there.
#include "core/folder_lock.h"

#include <cerrno>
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

}  // namespace

int take_folder_lock()
{
    if (in_locked_folder())
        return 1;
    release_folder_lock();
    struct stat folder {};
    if (::stat(".", &folder) != 0)
        return -1;
    int fd = ::open(FOLDER_LOCK_NAME, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(FOLDER_LOCK_NAME, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken ? 0 : -1;
    }
    lockFd = fd;
    lockDev = folder.st_dev;
    lockIno = folder.st_ino;
    return 1;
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
