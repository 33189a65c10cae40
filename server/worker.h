// The worker processes that play the games: a crafted file can stop a worker, never the server.
// The server starts each worker as this program (`cliffhop-server worker`), with limits on its
// memory, processor time and files, and takes its answer within a wall-clock timeout.
#pragma once
#include <atomic>
#include <string>
#include <sys/types.h>

#include "shell/play_to_end.h"

struct WorkerLimits {
    int seconds = 60;                      // processor time a game may take, and wall-clock time
    unsigned long memoryBytes = 1ul << 30; // address space of the whole worker
};

// The server's side of one worker process.
struct WorkerProcess {
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
    std::string data;     // the game data folder it was started with ("" for the one it finds)
    std::string folder;   // the worker's own folder, removed when it has ended
};

// Starts a worker and waits until it has started the game; false and why when it cannot.
bool worker_start(WorkerProcess& worker, const std::string& data, const WorkerLimits& limits, std::string& why);
// Ends a worker (if any): its input closed, it ends by itself, and after a second it is killed.
void worker_stop(WorkerProcess& worker);

enum WorkerOutcome { WORKER_PLAYED, WORKER_STOPPED, WORKER_TIMED_OUT, WORKER_INTERRUPTED };
// Has the worker play the replay. Anything but WORKER_PLAYED leaves the worker ended; `why` says
// how it stopped. `stop` set ends the wait (WORKER_INTERRUPTED).
WorkerOutcome worker_play(WorkerProcess& worker, const std::string& bytes, const WorkerLimits& limits,
                          const std::atomic<bool>& stop, PlayedReplay& played, std::string& why);

// Removes the folders of workers that were killed with their server (a worker whose server dies is
// killed at once and cannot clean up): those no living worker holds.
void remove_abandoned_worker_folders();

// The worker process itself: `cliffhop-server worker [--data DIR] [--seconds N]`, games in on standard
// input, results out on standard output. Returns the exit status.
int worker_main(const std::string& data, int seconds);
