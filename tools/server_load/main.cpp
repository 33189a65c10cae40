// cliffhop-server-load: the world table server under load, on this machine, measured (not judged).
//   submit PORT CLIENTS FILE...   sends every file from CLIENTS clients at once (each its own address
//                                 through X-Forwarded-For, for a server that trusts 127.0.0.1)
//   verified PORT COUNT           waits until COUNT games are verified; the rate they were verified at
//   tables PORT CLIENTS REQUESTS  asks for table pages from CLIENTS clients at once
//   fill DATABASE COUNT           makes an SQLite table COUNT verified games big, copying its own games
//                                 under other ids and names (a stand-in for a busy table's size)
// Times are printed in milliseconds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "http_client.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void report(const char* what, const std::vector<double>& times, double seconds, long failed)
{
    std::printf("%s: %zu answered in %.2f s (%.1f a second), %ld failed; answer time p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms\n",
                what, times.size(), seconds, static_cast<double>(times.size()) / seconds, failed,
                percentile(times, 0.5), percentile(times, 0.99), percentile(times, 1.0));
}

// Request i of `count`, as client c sends it: its method, path, body and headers.
struct Request {
    std::string method, path, body;
    std::vector<std::string> headers;
};

// Sends `count` requests from `clients` clients at once, each on its own kept connection, and
// reports how long each took to be answered with one of the `good` statuses.
int run_clients(const char* what, int port, int clients, long count, const std::function<Request(long, int)>& request,
                int good, int also_good)
{
    std::atomic<long> next{0}, failed{0};
    std::mutex lock;
    std::vector<double> times;
    const Clock::time_point began = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; c++)
        threads.emplace_back([&, c] {
            HttpClient client;
            client.port = port;
            std::vector<double> mine;
            for (long i = next++; i < count; i = next++) {
                const Request r = request(i, c);
                const Clock::time_point t = Clock::now();
                const HttpAnswer a = http_call(client, r.method, r.path, r.body, r.headers);
                if (a.status == good || a.status == also_good)
                    mine.push_back(ms_since(t));
                else
                    failed++;
            }
            std::lock_guard<std::mutex> hold(lock);
            times.insert(times.end(), mine.begin(), mine.end());
        });
    for (std::thread& t : threads)
        t.join();
    report(what, times, ms_since(began) / 1000.0, failed);
    return failed == 0 ? 0 : 1;
}

int submit(int port, int clients, const std::vector<std::string>& files)
{
    std::vector<std::string> bodies;
    for (const std::string& f : files)
        bodies.push_back(read_file(f));
    // Each client its own address, as a proxy that the server trusts would say.
    return run_clients(
        "submissions", port, clients, static_cast<long>(bodies.size()),
        [&](long i, int c) {
            return Request{"POST", "/api/games", bodies[static_cast<size_t>(i)],
                           {"X-Forwarded-For: 10.0." + std::to_string(c / 250) + "." + std::to_string(c % 250 + 1)}};
        },
        202, 200);
}

int verified(int port, long count)
{
    const Clock::time_point began = Clock::now();
    HttpClient client;
    client.port = port;
    long seen = 0;
    while (ms_since(began) < 3600000) {
        const HttpAnswer a = http_call(client, "GET", "/api/dump");
        seen = static_cast<long>(std::count(a.body.begin(), a.body.end(), '\n'));
        if (seen >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double seconds = ms_since(began) / 1000.0;
    std::printf("verification: %ld games verified in %.2f s (%.1f a second)\n", seen, seconds,
                static_cast<double>(seen) / seconds);
    return seen >= count ? 0 : 1;
}

int tables(int port, int clients, long requests)
{
    static const char* const MODES[] = {"classic", "arcade", "adrenaline"};
    static const char* const SKILLS[] = {"easy", "hard"};
    return run_clients(
        "tables", port, clients, requests,
        [&](long i, int) {
            return Request{"GET",
                           std::string("/api/tables/") + MODES[i % 3] + "/" + SKILLS[(i / 3) % 2] +
                               "?limit=100&offset=" + std::to_string((i / 6) % 4 * 100) + (i % 2 == 0 ? "" : "&all=1"),
                           "",
                           {}};
        },
        200, 200);
}

int fill(const std::string& path, long count)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 10000);
    // Copies of verified games under fresh ids and one of 3000 names each, until there are enough,
    // then each name's best made again from all of them, as the server keeps it.
    const std::string sql =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < max(0, " + std::to_string(count) +
        " - (SELECT count(*) FROM games WHERE state = 'verified'))) "
        "INSERT INTO games (id, replay, submitted, mode, skill, name, state, score, height, level, frames, verified_by, decided) "
        "SELECT lower(hex(randomblob(32))), g.replay, g.submitted + n.i, g.mode, g.skill, 'N' || (abs(random()) % 3000), "
        "'verified', g.score + abs(random()) % 500, g.height, g.level, g.frames, g.verified_by, g.decided "
        "FROM n JOIN (SELECT row_number() OVER (ORDER BY seq) - 1 AS k, * FROM games WHERE state = 'verified') g "
        "ON g.k = n.i % (SELECT count(*) FROM games WHERE state = 'verified');"
        "DELETE FROM name_bests;"
        "INSERT INTO name_bests (mode, skill, name, seq, score, height) SELECT mode, skill, name, seq, score, height "
        "FROM (SELECT *, row_number() OVER (PARTITION BY mode, skill, name ORDER BY score DESC, height DESC, seq) AS r "
        "FROM games WHERE state = 'verified') WHERE r = 1;"
        "COMMIT;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "cliffhop-server-load fill: %s\n", error != nullptr ? error : "failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 4 && a[0] == "submit")
        return submit(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), std::vector<std::string>(a.begin() + 3, a.end()));
    if (a.size() == 3 && a[0] == "verified")
        return verified(std::atoi(a[1].c_str()), std::atol(a[2].c_str()));
    if (a.size() == 4 && a[0] == "tables")
        return tables(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), std::atol(a[3].c_str()));
    if (a.size() == 3 && a[0] == "fill")
        return fill(a[1], std::atol(a[2].c_str()));
    std::fprintf(stderr,
                 "usage: cliffhop-server-load submit PORT CLIENTS FILE... | verified PORT COUNT |\n"
                 "       tables PORT CLIENTS REQUESTS | fill DATABASE COUNT\n");
    return 2;
}
