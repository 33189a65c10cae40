// cliffhop-server reverify: every verified game played again with this build.
#include "reverify.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "db_pool.h"
#include "game_rules.h"
#include "log.h"
#include "store.h"
#include "verifier.h"

namespace {

// Shared by every run thread. games is filled before the threads start and only read afterwards.
// next is the next index to claim, and differing counts the games reported. failed makes each
// thread stop after its current game, and print keeps output lines whole.
struct Check {
    DbPool* pool = nullptr;
    std::vector<StoredGame> games;
    std::atomic<size_t> next{0};
    std::atomic<long> differing{0};
    std::atomic<bool> failed{false};
    // Stays false and is passed to worker_play as its stop flag.
    std::atomic<bool> never{false};   // nothing stops a reverify half-way
    std::mutex print;
    std::string data;
    WorkerLimits limits;
    std::string build;
};

// What this build gives for the game, as a line; "" when it gives what is stored.
std::string difference(const StoredGame& g, const std::string& bytes, WorkerProcess& worker, Check& c)
{
    // Checks that need no play come first, so a replay this build refuses is reported without
    // using the worker.
    std::string problem = game_problem_before_play(bytes);
    if (!problem.empty())
        return "this build would reject it: " + problem;
    PlayedReplay played;
    std::string why;
    WorkerOutcome outcome = WORKER_STOPPED;
    // A worker that stops is given one more try, as the server gives it.
    for (int attempt = 0; attempt < WORKER_FAILURES_MAX && outcome != WORKER_PLAYED; attempt++) {
        // A worker whose pid is negative is started again before the next attempt. If it cannot
        // start, failed is set and "" is returned, and the caller must not read that as agreement.
        if (worker.pid < 0 && !worker_start(worker, c.data, c.limits, why)) {
            log_line("reverify: %s", why.c_str());
            c.failed = true;
            return "";
        }
        outcome = worker_play(worker, bytes, c.limits, c.never, played, why);
    }
    if (outcome != WORKER_PLAYED)
        return "this build cannot play it: " + why;
    RecordedReplay recorded;
    // The recorded replay is read from the same bytes so that played_problem can compare it with
    // what the worker played.
    replay_recorded_from_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), recorded);
    problem = played_problem(played, recorded);
    if (!problem.empty())
        return "this build would reject it: " + problem;
    // Only score, height, level and frames are compared with the stored game.
    if (played.score == g.score && played.height == g.height && played.level == g.level && played.frames == g.frames)
        return "";
    return "this build gives score " + std::to_string(played.score) + ", height " + std::to_string(played.height) +
           ", level " + std::to_string(played.level) + ", " + std::to_string(played.frames) + " frames";
}

// Each thread owns one worker process for all the games it claims. It ends when the games run out
// or when any thread has set failed, and its worker is stopped either way.
void run(Check& c)
{
    WorkerProcess worker;
    std::string why;
    if (!worker_start(worker, c.data, c.limits, why)) {
        log_line("reverify: %s", why.c_str());
        c.failed = true;
        return;
    }
    // The atomic post-increment hands each index to exactly one thread. For example, with 3
    // threads, indices 0, 1 and 2 go one each, and 3 goes to whichever finishes first.
    for (size_t i = c.next++; i < c.games.size() && !c.failed; i = c.next++) {
        const StoredGame& g = c.games[i];
        // A lease is taken per game. A null lease.db leaves ok false, which counts as a read
        // failure.
        DbLease lease = db_lease(*c.pool);
        bool ok = false;
        const std::optional<std::string> bytes =
            lease.db != nullptr ? store_replay_bytes(*lease.db, g.id, ok) : std::nullopt;
        if (!ok || !bytes) {
            log_line("reverify: cannot read the replay of %s", g.id.c_str());
            c.failed = true;
            break;
        }
        const std::string note = difference(g, *bytes, worker, c);
        // difference sets failed only when a worker cannot start, and its empty note must then not
        // count as agreement.
        if (c.failed)
            break;
        if (!note.empty()) {
            c.differing++;
            // The lock covers only printing, so the lines of different threads never mix.
            std::lock_guard<std::mutex> hold(c.print);
            std::printf("%s %s (%s %s): stored score %lld, height %lld, level %lld, %lld frames; %s\n", g.id.c_str(),
                        g.name.c_str(), mode_word(g.mode), skill_word(g.skill), static_cast<long long>(g.score),
                        static_cast<long long>(g.height), static_cast<long long>(g.level),
                        static_cast<long long>(g.frames), note.c_str());
            std::fflush(stdout);
        }
        // The mark says which build gave what; a build that agrees again takes it away.
        const std::string mark = note.empty() ? "" : c.build + ": " + note;
        // The mark is written only when it changes, so a rerun that gives the same results writes
        // nothing. An empty mark clears an earlier one, and a failed write stops the check.
        if ((mark != g.recheck) && !store_mark_recheck(*lease.db, g.seq, mark)) {
            log_line("reverify: cannot mark %s", g.id.c_str());
            c.failed = true;
        }
    }
    worker_stop(worker);
}

}  // namespace

// Reads every verified game, frees its own connection and plays the games on max(1, workers)
// threads. Returns 2 when reading, starting a worker or marking fails, 1 when any game differs,
// and 0 otherwise.
int reverify_main(const std::string& database, const std::string& data, int workers, const WorkerLimits& limits)
{
    std::string why;
    std::unique_ptr<Db> db = db_open(database, why);
    if (db == nullptr || !store_prepare(*db, why)) {
        log_line("reverify: %s: %s", db_shown_target(database).c_str(), why.c_str());
        return 2;
    }
    DbPool pool;
    pool.target = database;
    Check c;
    c.pool = &pool;
    c.data = data;
    c.limits = limits;
    c.build = server_build();
    int64_t after = 0;
    for (;;) {
        bool ok = false;
        // Pages of 1000 are read in seq order. Each next page starts after the last seq seen, and
        // an empty page ends the loop.
        std::vector<StoredGame> page = store_verified_after(*db, after, 1000, ok);
        if (!ok) {
            log_line("reverify: cannot read the verified games");
            return 2;
        }
        if (page.empty())
            break;
        after = page.back().seq;
        c.games.insert(c.games.end(), page.begin(), page.end());
    }
    // The threads use only leases from the pool, so this connection is closed before they start.
    db.reset();
    // Even --workers 0 gives one thread here, since reverify has no other server to play the
    // games.
    const int count = std::max(1, workers);
    // One connection per thread, plus one more.
    pool.most = static_cast<size_t>(count) + 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < count; i++)
        threads.emplace_back(run, std::ref(c));
    for (std::thread& t : threads)
        t.join();
    log_line("reverify: %zu verified games played with %s, %ld differ%s", c.games.size(), c.build.c_str(),
             c.differing.load(), c.failed ? "; the check did not finish" : "");
    if (c.failed)
        return 2;
    return c.differing > 0 ? 1 : 0;
}
