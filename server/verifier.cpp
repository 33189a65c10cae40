// The verifiers: each takes pending games from the database's queue, has its worker process play
// them and stores the verdict.
#include "verifier.h"

#include <algorithm>
#include <chrono>
#include <sys/random.h>
#include <unistd.h>

#include "game_rules.h"
#include "log.h"
#include "shell/command_line.h"
#include "store.h"

namespace {

// A verifier with nothing to do looks at the queue this often: games sent to another server on
// the same database, and games whose worker died with its server, are found so.
constexpr int IDLE_LOOK_MS = 500;
// After a failure of the database or of a worker's start, a verifier waits this long before it tries again.
constexpr int RETRY_MS = 2000;
// A claim lasts the worker's time and half as much more (5 s at the least), so a verifier that is
// still waiting for its worker never loses its game to another; a game whose server died is taken
// again when its claim has run out.
int64_t claim_ms(int seconds)
{
    return static_cast<int64_t>(seconds) * 1000 + std::max<int64_t>(5000, static_cast<int64_t>(seconds) * 500);
}

void wait_a_while(Verifiers& v, int ms, uint64_t seen)
{
    std::unique_lock<std::mutex> hold(v.lock);
    v.wake.wait_for(hold, std::chrono::milliseconds(ms), [&] { return v.stopping.load() || v.arrivals != seen; });
}

void decide(Verifiers& v, Db& db, WorkerProcess& worker, const ClaimedGame& game)
{
    const std::string& token = v.token;
    std::string problem = game_problem_before_play(game.bytes);
    if (problem.empty() && game.failures >= WORKER_FAILURES_MAX)
        problem = "the verifier stopped on it " + std::to_string(game.failures) + " times (" + game.lastFailure + ")";
    if (!problem.empty()) {
        if (store_reject(db, game.seq, token, problem, v.build, now_ms()))
            log_line("rejected %s: %s", game.id.c_str(), problem.c_str());
        return;
    }
    PlayedReplay played;
    std::string why;
    const WorkerOutcome outcome = worker_play(worker, game.bytes, v.limits, v.stopping, played, why);
    if (outcome == WORKER_INTERRUPTED) {
        store_release(db, game.seq, token);
        return;
    }
    if (outcome != WORKER_PLAYED) {
        log_line("worker stopped on %s: %s", game.id.c_str(), why.c_str());
        store_fail(db, game.seq, token, why);
        return;
    }
    RecordedReplay recorded;
    replay_recorded_from_bytes(reinterpret_cast<const uint8_t*>(game.bytes.data()), game.bytes.size(), recorded);
    problem = played_problem(played, recorded);
    if (!problem.empty()) {
        if (store_reject(db, game.seq, token, problem, v.build, now_ms()))
            log_line("rejected %s: %s", game.id.c_str(), problem.c_str());
        return;
    }
    GameResult result;
    result.score = played.score;
    result.height = played.height;
    result.level = played.level;
    result.frames = played.frames;
    if (store_verify(db, game.seq, token, result, v.build, now_ms()))
        log_line("verified %s: %s, score %d, height %d, level %d, %ld frames", game.id.c_str(),
                 shown_name(recorded.header).c_str(), played.score, played.height, played.level, played.frames);
    else
        log_line("not stored %s: another verifier holds it now", game.id.c_str());
}

void run(Verifiers& v, int index)
{
    WorkerProcess worker;
    // A connection of the verifier's own, whose commits need not wait for the disk: a verdict or a
    // claim lost with the machine's power only means the game is played again.
    std::unique_ptr<Db> db;
    const std::string token = v.token;
    const int64_t lease = claim_ms(v.limits.seconds);
    while (!v.stopping.load()) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> hold(v.lock);
            seen = v.arrivals;
        }
        if (worker.pid < 0) {
            std::string why;
            if (!worker_start(worker, v.data, v.limits, why)) {
                log_line("worker %d: %s", index, why.c_str());
                wait_a_while(v, RETRY_MS, seen);
                continue;
            }
        }
        std::string why;
        if (db == nullptr || !db_usable(*db)) {
            db = db_open(v.pool->target, why);
            if (db == nullptr || !db_relax_commits(*db)) {
                log_line("verifier %d: the database: %s", index, why.c_str());
                db.reset();
                wait_a_while(v, RETRY_MS, seen);
                continue;
            }
        }
        bool ok = false;
        std::optional<ClaimedGame> game = store_claim(*db, token, now_ms(), lease, ok);
        if (!ok) {
            log_line("verifier %d: cannot take a game from the queue", index);
            db.reset();
            wait_a_while(v, RETRY_MS, seen);
            continue;
        }
        if (!game) {
            wait_a_while(v, IDLE_LOOK_MS, seen);
            continue;
        }
        decide(v, *db, worker, *game);
    }
    worker_stop(worker);
}

}  // namespace

std::string server_build()
{
    return std::string("cliffhop-server ") + PROGRAM_VERSION;
}

int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string random_token()
{
    unsigned char bytes[16] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const int64_t t = now_ms();
        for (size_t i = 0; i < sizeof bytes; i++)
            bytes[i] = static_cast<unsigned char>((t >> (8 * (i % 8))) ^ (getpid() >> (i % 4)));
    }
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

std::string game_problem_before_play(const std::string& bytes)
{
    ReplayHeader header{};
    std::string problem = replay_body_problem(bytes, header);
    return problem.empty() ? header_rank_problem(header) : problem;
}

void verifiers_start(Verifiers& v, int count)
{
    v.stopping = false;
    if (v.token.empty())
        v.token = random_token();
    for (int i = 0; i < count; i++)
        v.threads.emplace_back(run, std::ref(v), i);
}

void verifiers_wake(Verifiers& v)
{
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.arrivals++;
    }
    v.wake.notify_one();
}

void verifiers_stop(Verifiers& v)
{
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.stopping = true;
    }
    v.wake.notify_all();
    for (std::thread& t : v.threads)
        t.join();
    v.threads.clear();
}
