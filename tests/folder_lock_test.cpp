// The lock on the game's folder, met with whatever a player or an accident leaves under its name.
#include <cstdio>
#include <functional>
#include <string>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/folder_lock.h"

namespace {

// A player is not root: the lock is taken as nobody when the test runs as root.
uid_t player_uid()
{
    if (getuid() != 0)
        return getuid();
    const passwd* pw = getpwnam("nobody");
    return pw != nullptr ? pw->pw_uid : getuid();
}

struct Taken {
    int first = 99;    // the first process's take_folder_lock
    int second = 99;   // then a second process's, while the first holds what it took
    std::string why;   // the first one's reason, when it had to give one
};

// Two processes of the player take the lock on the current folder, one after the other.
Taken take_twice()
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const uid_t uid = player_uid();
        if (uid != getuid() && (setgid(uid) != 0 || setuid(uid) != 0))
            _exit(3);
        std::string why;
        const int first = take_folder_lock(&why);
        int second = 99;
        const pid_t other = fork();
        if (other == 0) {
            // Not the lock inherited with the first one's descriptor: a process of its own.
            release_folder_lock();
            _exit(take_folder_lock() + 10);
        }
        int w = 0;
        if (waitpid(other, &w, 0) == other && WIFEXITED(w))
            second = WEXITSTATUS(w) - 10;
        const std::string report = std::to_string(first) + " " + std::to_string(second) + " " + why;
        if (write(fds[1], report.data(), report.size()) < 0)
            _exit(4);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int w = 0;
    waitpid(pid, &w, 0);
    EXPECT_TRUE(WIFEXITED(w) && WEXITSTATUS(w) == 0) << "the player's process failed: " << w;
    Taken t;
    if (std::sscanf(report.c_str(), "%d %d", &t.first, &t.second) == 2) {
        const size_t space = report.find(' ', report.find(' ') + 1);
        t.why = report.substr(space + 1);
    }
    return t;
}

void make_socket(const char* path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

}  // namespace

TEST(FolderLock, AnythingUnusableUnderItsNameIsMadeAgainAndStillKeepsASecondGameOut)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        int first;
    };
    const Case cases[] = {
        {"nothing yet", [] {}, FOLDER_LOCK_HELD},
        {"a dangling link", [] { ASSERT_EQ(symlink("gone", FOLDER_LOCK_NAME), 0); }, FOLDER_LOCK_HELD},
        {"a link to the player's file",
         [] {
             write_file("notes", "mine");
             ASSERT_EQ(symlink("notes", FOLDER_LOCK_NAME), 0);
         },
         FOLDER_LOCK_HELD},
        {"a socket", [] { make_socket(FOLDER_LOCK_NAME); }, FOLDER_LOCK_HELD},
        {"a pipe", [] { ASSERT_EQ(mkfifo(FOLDER_LOCK_NAME, 0644), 0); }, FOLDER_LOCK_HELD},
        {"the player's own file at mode 000",
         [] {
             write_file(FOLDER_LOCK_NAME, "");
             ASSERT_EQ(chown(FOLDER_LOCK_NAME, player_uid(), static_cast<gid_t>(-1)), 0);
             ASSERT_EQ(chmod(FOLDER_LOCK_NAME, 0), 0);
         },
         FOLDER_LOCK_HELD},
        {"a folder", [] { ASSERT_EQ(mkdir(FOLDER_LOCK_NAME, 0755), 0); }, FOLDER_LOCK_BROKEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work(false);
        ASSERT_EQ(chmod(".", 0777), 0);
        c.make();
        const Taken t = take_twice();
        EXPECT_EQ(t.first, c.first) << t.why;
        if (c.first == FOLDER_LOCK_HELD) {
            EXPECT_EQ(t.second, FOLDER_LOCK_TAKEN) << "a second game would run beside the first";
            struct stat st {};
            EXPECT_TRUE(lstat(FOLDER_LOCK_NAME, &st) == 0 && S_ISREG(st.st_mode)) << "the lock file is not made";
        } else {
            EXPECT_NE(t.why.find("cliffhop.lock is a folder"), std::string::npos) << t.why;
        }
        if (std::string(c.what) == "a link to the player's file") {
            EXPECT_EQ(read_file("notes"), "mine");
        }
    }
}

TEST(FolderLock, OnlyAFolderThatCannotBeWrittenGoesUnlocked)
{
    if (player_uid() == 0)
        GTEST_SKIP() << "no player but root: root writes in any folder";
    TempWorkDir work(false);
    ASSERT_EQ(symlink("gone", FOLDER_LOCK_NAME), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    const Taken t = take_twice();
    EXPECT_EQ(t.first, FOLDER_LOCK_NONE) << t.why;
    ASSERT_EQ(chmod(".", 0755), 0);
}
