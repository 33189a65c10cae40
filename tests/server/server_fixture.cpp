// What the server's tests share: the real server in a process of its own, fresh tables, sample games.
#include "server_fixture.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Numbers every database made in this process, across threads, so PostgreSQL names never repeat
// within it.
std::atomic<int> databases_made{0};

// The conninfo is read from the file named by the variable, "" when it is unset; trailing newlines
// and spaces are cut so " dbname=postgres" can be appended.
std::string postgres_conninfo()
{
    const char* file = std::getenv("CLIFFHOP_TEST_POSTGRES");
    if (file == nullptr)
        return "";
    std::string info = read_file(file);
    while (!info.empty() && (info.back() == '\n' || info.back() == ' '))
        info.pop_back();
    return info;
}

// host=/tmp/... user=... as a postgresql:// address for the server.
std::string postgres_url(const std::string& conninfo, const std::string& dbname)
{
    std::string host, user;
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word) {
        if (word.rfind("host=", 0) == 0)
            host = word.substr(5);
        else if (word.rfind("user=", 0) == 0)
            user = word.substr(5);
    }
    std::string escaped;
    // Slashes are percent-encoded so a socket folder fits in the query.
    for (char c : host)
        escaped += c == '/' ? std::string("%2F") : std::string(1, c);
    return "postgresql://" + user + "@/" + dbname + "?host=" + escaped;
}

}  // namespace

const char* backend_name(Backend b)
{
    return b == SQLITE ? "SQLite" : "PostgreSQL";
}

std::string fresh_database(Backend b)
{
    // Taken before the backend is chosen, so every call uses up a number.
    const int n = databases_made++;
    if (b == SQLITE) {
        // mkdtemp fills in the Xs in place, so the template must be a writable array. Only the
        // folder is made; the file itself does not exist yet.
        char folder[] = "/tmp/cliffhop-server-test-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return "";
        return std::string(folder) + "/world.sqlite";
    }
    const std::string conninfo = postgres_conninfo();
    // No test PostgreSQL configured: "" tells the caller there is none.
    if (conninfo.empty())
        return "";
    // Process id and counter, as in t4242_3, keep names apart across test processes run side by
    // side.
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(n);
    // The new database cannot be the one connected to, so the connection goes to the "postgres"
    // database.
    PGconn* c = PQconnectdb((conninfo + " dbname=postgres").c_str());
    bool made = false;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        made = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(c);
    // The address is given only when CREATE DATABASE succeeded.
    return made ? postgres_url(conninfo, name) : "";
}

bool run_sql(const std::string& database, const std::string& sql)
{
    if (database.rfind("postgresql://", 0) == 0) {
        PGconn* c = PQconnectdb(database.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        // TUPLES_OK is accepted too, so a statement that returns rows counts as done.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        PQfinish(c);
        return ok;
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK;
    if (ok) {
        // Waits up to 10 s for the server's locks on the same file instead of failing at once as
        // busy.
        sqlite3_busy_timeout(db, 10000);
        ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Closed even after a failed open, since sqlite3_open can hand back a handle then.
    sqlite3_close(db);
    return ok;
}

std::string sql_value(const std::string& database, const std::string& sql)
{
    std::string value;
    if (database.rfind("postgresql://", 0) == 0) {
        PGconn* c = PQconnectdb(database.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        // Only the first column of the first row is read; no rows or a NULL leave "".
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            value = PQgetvalue(r, 0, 0);
        PQclear(r);
        PQfinish(c);
        return value;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* s = nullptr;
        // One step only: later rows are never read.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
            sqlite3_column_text(s, 0) != nullptr)
            value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return value;
}

ServerProcess::~ServerProcess()
{
    // A server still running when its test ends is killed with SIGKILL and reaped.
    if (pid > 0)
        stop_server(*this, true);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool start_server(ServerProcess& server, const std::vector<std::string>& options, std::string& why)
{
    // Process id and this counter give each server started a log of its own.
    static std::atomic<int> started{0};
    server.log = "/tmp/cliffhop-server-test-" + std::to_string(getpid()) + "-" + std::to_string(started++) + ".log";
    // Port 0 lets the system choose a free port, which is then read back from the log.
    std::vector<std::string> args = {CLIFFHOP_BUILD_DIR "/cliffhop-server", "--listen", "127.0.0.1:0", "--data",
                                     CLIFFHOP_GAME_DATA};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive until execv.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Emptied before the server starts: the name comes back with a reused process id, and a log
    // left by an earlier run would show an old server's port until the new one had opened it.
    const int log_fd = open(server.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log_fd < 0) {
        why = "cannot write " + server.log;
        return false;
    }
    const pid_t pid = fork();
    // In the child, standard error goes to the log and standard output and input to /dev/null;
    // O_CLOEXEC closes only the original log descriptor at exec.
    if (pid == 0) {
        dup2(log_fd, STDERR_FILENO);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDIN_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
    close(log_fd);
    server.pid = pid;
    server.port = 0;
    // Reads the log every 50 ms for up to 60 s, taking the digits after the marker as the port,
    // and stops early if the child has exited; that waitpid reaps it.
    const bool listening = wait_until(
        [&] {
            const std::string log = read_file(server.log);
            const size_t at = log.find("listening on http://127.0.0.1:");
            if (at != std::string::npos)
                server.port = std::atoi(log.c_str() + at + std::strlen("listening on http://127.0.0.1:"));
            return server.port > 0 || waitpid(pid, nullptr, WNOHANG) == pid;
        },
        60);
    if (!listening || server.port == 0) {
        why = "the server did not start; its log: " + read_file(server.log);
        // 0 means the child still runs, so it is killed and reaped; a child reaped above makes
        // waitpid return something else and is left alone.
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // Set to -1 so neither stop_server nor the destructor acts on a process that is gone.
        server.pid = -1;
        return false;
    }
    return true;
}

bool stop_server(ServerProcess& server, bool kill9)
{
    if (server.pid <= 0)
        return false;
    kill(server.pid, kill9 ? SIGKILL : SIGTERM);
    int status = 0;
    // Waits up to 60 s, then forces a SIGKILL and reaps it; the result is then false.
    const bool ended = wait_until([&] { return waitpid(server.pid, &status, WNOHANG) == server.pid; }, 60);
    if (!ended) {
        kill(server.pid, SIGKILL);
        waitpid(server.pid, &status, 0);
    }
    server.pid = -1;
    // A SIGTERM stop counts only with exit status 0; a SIGKILL stop only when a signal ended it.
    return ended && (kill9 ? WIFSIGNALED(status) : (WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

int run_program(const std::vector<std::string>& args, std::string& out)
{
    const std::string file = "/tmp/cliffhop-server-test-run-" + std::to_string(getpid()) + ".out";
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened in the child, so only the child's standard output goes to the file; standard
        // error is not redirected.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    out = read_file(file);
    std::remove(file.c_str());
    // 128 when the program did not exit normally, as when a signal ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::vector<std::string> sample_games(size_t count)
{
    std::vector<std::string> files;
    for (size_t i = 0; i < count; i++) {
        char name[64];
        // The index is padded to five digits: 3 gives "/game-00003.replay".
        std::snprintf(name, sizeof name, "/game-%05zu.replay", i);
        files.push_back(std::string(CLIFFHOP_SERVER_TEST_GAMES) + name);
    }
    return files;
}

std::string sample_bytes(size_t index)
{
    // Builds the list up to index and reads its last file, so 3 reads game-00003.
    return read_file(sample_games(index + 1).back());
}

std::string with_bytes_at(std::string bytes, size_t at, const std::string& replacement)
{
    // The count equals the replacement's length, so bytes are overwritten in place and the size
    // stays the same when they fit.
    bytes.replace(at, replacement.size(), replacement);
    return bytes;
}

std::string with_le32_at(std::string bytes, size_t at, uint32_t value)
{
    // Little-endian: 0x01020304 is written as 04 03 02 01 from at onward; at + 4 must not pass the
    // end.
    for (int i = 0; i < 4; i++)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

bool wait_until(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // done is checked before the deadline, so it runs at least once even for 0 seconds.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string game_state(int port, const std::string& id)
{
    const HttpAnswer a = http_once(port, "GET", "/api/games/" + id);
    if (a.status != 200)
        return "";
    // Parsed without exceptions, so a body that is not JSON gives a discarded value and "" is
    // returned.
    const auto j = nlohmann::json::parse(a.body, nullptr, false);
    return j.is_object() && j.contains("state") ? j["state"].get<std::string>() : "";
}
