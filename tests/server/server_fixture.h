// What the server's tests share: the real cliffhop-server started in a process of its own on a free
// port, a fresh table in SQLite or in the test PostgreSQL, sample games, and waiting with a deadline.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "http_client.h"

// The two databases every API test runs against.
enum Backend { SQLITE, POSTGRES };
const char* backend_name(Backend b);

// A fresh, empty table of the backend: an SQLite file in a new temporary folder, or a new database of
// the test PostgreSQL (started by the ctest fixture, tests/server/postgres.sh).
std::string fresh_database(Backend b);
// Runs SQL on the database by its own client library (to change a stored result by hand).
bool run_sql(const std::string& database, const std::string& sql);
// The first column of the first row of a query, "" when there is none.
std::string sql_value(const std::string& database, const std::string& sql);

struct ServerProcess {
    pid_t pid = -1;
    int port = 0;
    std::string log;   // the file its standard error goes to
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();
};

// Starts build/cliffhop-server with the options (and --listen 127.0.0.1:0 and the build's data) and
// waits until it listens. False (with what its log says) when it does not.
bool start_server(ServerProcess& server, const std::vector<std::string>& options, std::string& why);
// SIGTERM and wait (or SIGKILL when `kill9`); true when it ended as asked.
bool stop_server(ServerProcess& server, bool kill9 = false);
std::string read_file(const std::string& path);
// Runs the program with the arguments; its exit status, standard output into `out`.
int run_program(const std::vector<std::string>& argv, std::string& out);

// The sample games made for the tests (cliffhop-sample-games, by the ctest fixture), in order.
std::vector<std::string> sample_games(size_t count);
std::string sample_bytes(size_t index);
// A file made from a sample by changing bytes at `at` (the header's fields).
std::string with_bytes_at(std::string bytes, size_t at, const std::string& replacement);
std::string with_le32_at(std::string bytes, size_t at, uint32_t value);

// Waits until `done` is true, looking every 50 ms, for at most `seconds`.
bool wait_until(const std::function<bool()>& done, double seconds);
// The state of a game as the server answers it ("" when it does not).
std::string game_state(int port, const std::string& id);
