// The verifiers: each takes pending games from the database's queue, has its worker process play
// them and stores the verdict. One thread a worker.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db_pool.h"
#include "worker.h"

// A game that stopped this many workers is rejected rather than played again.
constexpr int WORKER_FAILURES_MAX = 2;

struct Verifiers {
    DbPool* pool = nullptr;
    std::string build;          // the verified_by of each verdict
    std::string data;           // the game data folder option of the workers
    WorkerLimits limits;
    std::string token;          // this server's mark on the games it holds
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable wake;
    uint64_t arrivals = 0;      // games sent to this server: a verifier waiting looks again
    std::vector<std::thread> threads;
};

// This build, as every verdict names it.
std::string server_build();
// Milliseconds since 1970.
int64_t now_ms();
// A fresh random token in hex, for claims that are this process's alone.
std::string random_token();

void verifiers_start(Verifiers& v, int count);
// A game has come in: a waiting verifier takes it now rather than at its next look.
void verifiers_wake(Verifiers& v);
// Ends every verifier: a game being played is given back to the queue.
void verifiers_stop(Verifiers& v);

// The verdict on a game's bytes with what its worker played: "" for verified, else why it is rejected.
std::string game_problem_before_play(const std::string& bytes);
