// The worker processes that play the games, and the server's side of them.
#include "worker.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/folder_lock.h"
#include "game_rules.h"
#include "platform/platform.h"
#include "shell/paths.h"
#include "shell/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a new worker may take to start the game (it loads the game data).
constexpr int START_SECONDS = 60;
// Files a worker keeps open: its pipes, the game data it reads, the replay it plays.
constexpr rlim_t WORKER_FILES = 64;
// The largest file a worker writes: the replay it is given.
constexpr rlim_t WORKER_FILE_BYTES = 4u << 20;

bool write_all(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int milliseconds_left(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Reads one line from the worker before the deadline, looking at `stop` every tenth of a second.
// 1: a line; 0: the worker closed its end; -1: the deadline passed; -2: stopped.
int read_line(int fd, std::string& line, Clock::time_point deadline, const std::atomic<bool>* stop)
{
    line.clear();
    for (;;) {
        if (stop != nullptr && stop->load())
            return -2;
        const int left = milliseconds_left(deadline);
        if (left == 0)
            return -1;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, std::min(left, 100));
        if (ready < 0 && errno != EINTR)
            return 0;
        if (ready <= 0)
            continue;
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return 0;
        if (c == '\n')
            return 1;
        if (line.size() > 256)
            return 0;
        line += c;
    }
}

// Writes the whole of data before the deadline; false when the worker stops taking it.
bool write_before(int fd, const std::string& data, Clock::time_point deadline)
{
    size_t done = 0;
    while (done < data.size()) {
        const int left = milliseconds_left(deadline);
        if (left == 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        const int ready = poll(&p, 1, left);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0 || (p.revents & (POLLERR | POLLHUP)) != 0) {
            if ((p.revents & (POLLERR | POLLHUP)) != 0)
                return false;
            continue;
        }
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string how_it_ended(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return "it ended";
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU)
            return "it used up its processor time";
        return std::string("it was stopped by signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    return "it ended with status " + std::to_string(WEXITSTATUS(status));
}

void close_pipes(WorkerProcess& w)
{
    if (w.toWorker >= 0)
        close(w.toWorker);
    if (w.fromWorker >= 0)
        close(w.fromWorker);
    w.toWorker = w.fromWorker = -1;
}

// A worker that was killed left its folder behind.
void remove_folder(WorkerProcess& w)
{
    if (w.folder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(w.folder, ec);
    w.folder.clear();
}

// The worker's own folder: links to the game data, and the replay being played.
std::string worker_folder;

// Where workers make their folders: $TMPDIR/cliffhop-worker-XXXXXX (or /tmp).
std::string worker_folder_stem()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/cliffhop-worker-";
}

void remove_worker_folder()
{
    if (worker_folder.empty())
        return;
    std::error_code ec;
    // Links are removed, never followed into the game data.
    std::filesystem::remove_all(worker_folder, ec);
    worker_folder.clear();
}

}  // namespace

void remove_abandoned_worker_folders()
{
    const std::string stem = worker_folder_stem();
    const size_t slash = stem.find_last_of('/');
    const std::string parent = stem.substr(0, slash), prefix = stem.substr(slash + 1);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.rfind(prefix, 0) != 0 || !entry.is_directory(ec) ||
            entry.is_symlink(ec))
            continue;
        // A living worker holds the lock on its folder's file; a folder without one is only taken
        // when it is old enough not to be a worker's that is just starting.
        const int fd = open((entry.path() / "worker.lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        bool abandoned;
        if (fd >= 0) {
            abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0;
            close(fd);
        } else {
            struct stat st {};
            abandoned = stat(entry.path().c_str(), &st) == 0 && st.st_mtime < std::time(nullptr) - 600;
        }
        if (abandoned)
            std::filesystem::remove_all(entry.path(), ec);
    }
}

bool worker_start(WorkerProcess& w, const std::string& data, const WorkerLimits& limits, std::string& why)
{
    worker_stop(w);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    // Everything the child needs is made before the fork: between fork and exec a child of a
    // program with threads may only make system calls.
    const std::string seconds = std::to_string(limits.seconds);
    std::vector<std::string> args = {"cliffhop-server", "worker", "--seconds", seconds};
    if (!data.empty()) {
        args.push_back("--data");
        args.push_back(data);
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    [[maybe_unused]] const rlimit memory{limits.memoryBytes, limits.memoryBytes};
    const rlimit no_core{0, 0};

    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("cannot start a worker: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        // The worker dies with the server, whatever kills the server.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#ifndef __SANITIZE_ADDRESS__
        // (The address sanitizer's shadow takes terabytes of address space: its builds go without.)
        setrlimit(RLIMIT_AS, &memory);
#endif
        setrlimit(RLIMIT_CORE, &no_core);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // Nothing of the server's (its sockets, its database) is left open in the worker.
        close_range(3, ~0u, 0);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    w.pid = pid;
    w.toWorker = in[1];
    w.fromWorker = out[0];
    w.data = data;
    fcntl(w.toWorker, F_SETFL, O_NONBLOCK);
    std::string line;
    const int got = read_line(w.fromWorker, line, Clock::now() + std::chrono::seconds(START_SECONDS), nullptr);
    if (got == 1 && line.rfind("ready ", 0) == 0) {
        // The server removes that folder later: it must be a worker's, nothing else.
        const std::string folder = line.substr(6), stem = worker_folder_stem();
        if (folder.size() == stem.size() + 6 && folder.rfind(stem, 0) == 0 &&
            folder.find_first_of("/.", stem.size()) == std::string::npos)
            w.folder = folder;
        return true;
    }
    why = got == -1 ? "the worker did not start the game in time" : "the worker could not start the game";
    worker_stop(w);
    return false;
}

void worker_stop(WorkerProcess& w)
{
    close_pipes(w);
    if (w.pid > 0) {
        bool ended = false;
        for (int i = 0; i < 20 && !ended; i++) {
            ended = waitpid(w.pid, nullptr, WNOHANG) == w.pid;
            if (!ended)
                usleep(50000);
        }
        if (!ended) {
            kill(w.pid, SIGKILL);
            waitpid(w.pid, nullptr, 0);
        }
    }
    w.pid = -1;
    remove_folder(w);
}

WorkerOutcome worker_play(WorkerProcess& w, const std::string& bytes, const WorkerLimits& limits,
                          const std::atomic<bool>& stop, PlayedReplay& played, std::string& why)
{
    played = PlayedReplay();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    std::string message(4, '\0');
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; i++)
        message[static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xff);
    message += bytes;
    std::string line;
    int got = write_before(w.toWorker, message, deadline) ? read_line(w.fromWorker, line, deadline, &stop) : 0;
    if (got == 1) {
        int started = 0, out = 0;
        if (std::sscanf(line.c_str(), "played %d %d %d %d %ld %d", &started, &played.score, &played.height,
                        &played.level, &played.frames, &out) == 6) {
            played.started = started != 0;
            played.outOfInput = out != 0;
            return WORKER_PLAYED;
        }
        got = 0;
    }
    const pid_t pid = w.pid;
    if (got == 0) {
        close_pipes(w);
        // A worker that closed its end has ended, or is about to: how is the news.
        why = how_it_ended(pid);
        w.pid = -1;
        remove_folder(w);
        return WORKER_STOPPED;
    }
    // A worker past its time is not asked to end: it is ended.
    kill(pid, SIGKILL);
    worker_stop(w);
    if (got == -2)
        return WORKER_INTERRUPTED;
    why = "it did not finish within " + std::to_string(limits.seconds) + " s";
    return WORKER_TIMED_OUT;
}

int worker_main(const std::string& dataOption, int seconds)
{
    // The game's own lines on standard output would mix with the answers: they go nowhere, and the
    // answers go out on a descriptor of their own.
    const int answers = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (answers < 0 || null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0)
        return 2;
    close(null_fd);
    std::signal(SIGPIPE, SIG_IGN);

    std::string why;
    const std::string data = dataOption.empty() ? installed_data_folder() : absolute_path(dataOption, why);
    if (!why.empty()) {
        std::fprintf(stderr, "cliffhop-server worker: --data %s: %s\n", dataOption.c_str(), why.c_str());
        return 2;
    }
    if (data.empty() || !holds_game_data(data)) {
        std::fprintf(stderr, "cliffhop-server worker: no game data (in %s); name it with --data DIR\n",
                     data.empty() ? BUILT_IN_DATA_FOLDER : data.c_str());
        return 2;
    }
    std::string folder = worker_folder_stem() + "XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "cliffhop-server worker: cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
        return 2;
    }
    worker_folder = folder;
    std::atexit(remove_worker_folder);
    // Held for the worker's life: a server that finds it free knows the folder was left behind.
    const int lock = open((folder + "/worker.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        std::fprintf(stderr, "cliffhop-server worker: cannot lock %s\n", folder.c_str());
        return 2;
    }
    if (!prepare_player_folder(folder, data, why) || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "cliffhop-server worker: %s\n", why.c_str());
        return 2;
    }
    platform_headless(true);
    if (startup_game() != 0) {
        std::fprintf(stderr, "cliffhop-server worker: the game could not start\n");
        return 2;
    }
    release_folder_lock();
    const rlimit files{WORKER_FILES, WORKER_FILES};
    const rlimit file_bytes{WORKER_FILE_BYTES, WORKER_FILE_BYTES};
    setrlimit(RLIMIT_NOFILE, &files);
    setrlimit(RLIMIT_FSIZE, &file_bytes);
    const std::string ready = "ready " + folder + "\n";
    if (!write_all(answers, ready.data(), ready.size()))
        return 0;

    std::vector<char> bytes;
    for (;;) {
        unsigned char size_bytes[4];
        if (!read_all(STDIN_FILENO, reinterpret_cast<char*>(size_bytes), 4))
            return 0;   // the server closed its end: done
        const uint32_t size = size_bytes[0] | (size_bytes[1] << 8) | (size_bytes[2] << 16) |
                              (static_cast<uint32_t>(size_bytes[3]) << 24);
        if (size > GAME_BYTES_MAX)
            return 3;
        bytes.resize(size);
        if (!read_all(STDIN_FILENO, bytes.data(), size))
            return 0;
        FILE* f = std::fopen("game.replay", "wb");
        const bool written = f != nullptr && std::fwrite(bytes.data(), 1, size, f) == size;
        if (f != nullptr && std::fclose(f) != 0)
            return 4;
        if (!written)
            return 4;
        // Each game has its own processor time: the limit is moved on from what the worker has used.
        rusage used{};
        getrusage(RUSAGE_SELF, &used);
        const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
        const rlimit cpu{spent + static_cast<rlim_t>(seconds), RLIM_INFINITY};
        setrlimit(RLIMIT_CPU, &cpu);
        const PlayedReplay p = play_replay_to_end("game.replay");
        std::remove("game.replay");
        char answer[128];
        const int n = std::snprintf(answer, sizeof answer, "played %d %d %d %d %ld %d\n", p.started ? 1 : 0, p.score,
                                    p.height, p.level, p.frames, p.outOfInput ? 1 : 0);
        if (!write_all(answers, answer, static_cast<size_t>(n)))
            return 0;
    }
}
