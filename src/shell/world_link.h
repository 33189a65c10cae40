// The game's link to the world table: sends games, asks their verdicts, reads the tables and fetches replays, all on a thread of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_modes.h"
#include "platform/net/world_api.h"

// "server=URL" in this file of the player's folder turns the world table on; without it (or with
// no address) the game never makes a connection.
constexpr const char* WORLD_CONFIG_FILE = "world.cfg";
// Games waiting to be sent, one file a game named by its id, so a game is queued once.
constexpr const char* WORLD_QUEUE_FOLDER = "world-queue";
// Replays fetched from the table, named by their checked ids.
constexpr const char* WORLD_CACHE_FOLDER = "world-cache";
// Rows of each world table kept for the High Scores pages.
constexpr int WORLD_TABLE_ROWS = 10;

struct WorldLinkLimits {
    long connectMs = 5000;
    long totalMs = 15000;
    long retryFirstMs = 2000;     // a failed send or question is tried again after this, doubling ...
    long retryLastMs = 60000;     // ... up to this
    size_t queueGames = 16;       // games waiting at most; a game past it is not queued
    size_t cacheBytes = 8u << 20;   // the replays kept; the oldest go first
};

enum WorldSendStage {
    WORLD_SEND_QUEUED,     // on disk, not yet taken by the server (note says why, after a failed try)
    WORLD_SEND_PENDING,    // taken; the server has not played it yet
    WORLD_SEND_VERIFIED,   // played and ranked: rank (0 while the table does not show it)
    WORLD_SEND_REJECTED,   // played and refused a rank: reason
    WORLD_SEND_REFUSED,    // not taken (no replay the table takes): reason
};

struct WorldSendStatus {
    WorldSendStage stage = WORLD_SEND_QUEUED;
    std::string id;
    int64_t rank = 0;
    int64_t score = 0;
    int64_t height = 0;
    std::string reason;
    std::string note;   // the last failed try, in words ("" when none failed)
};

struct WorldTableView {
    bool fetched = false;   // the rows are the server's
    std::string error;      // why the last fetch failed ("" when it did not)
    std::vector<WorldEntry> entries;
};

enum WorldReplayStage { WORLD_REPLAY_NONE, WORLD_REPLAY_FETCHING, WORLD_REPLAY_READY, WORLD_REPLAY_FAILED };

// Reads world.cfg in `folder` (the player's folder) and, when it names a server, starts the link's
// thread and takes up the games left in the queue. Says on standard output what is wrong with a
// world.cfg it cannot use (the link stays off).
void world_link_start(const std::string& folder, const WorldLinkLimits& limits = WorldLinkLimits());
// Ends the thread: the transfer under way is stopped, and the wait for it is bounded.
void world_link_stop();
// True when world.cfg names a server (the link's thread runs).
bool world_link_on();
std::string world_link_server();

// Everything below returns at once: nothing waits for the network.
// Queues the replay to be sent: a ticket for world_send_status, 0 when the link is off or the game
// cannot be queued (`why` says so). The same game again has the same ticket and is never sent twice.
int world_send_game(const std::string& replay, std::string& why);
bool world_send_status(int ticket, WorldSendStatus& status);
// Asks for the six tables afresh; world_table_view gives what has come.
void world_request_tables();
WorldTableView world_table_view(int table);   // table as table_index numbers them
// Asks for the replay of a world entry (a checked id); world_replay_stage tells when it is in the
// cache, at `path`.
void world_request_replay(const std::string& id);
WorldReplayStage world_replay_stage(const std::string& id, std::string& path, std::string& error);
