// The world table's HTTP API as the desktop uses it: send a game, ask for its verdict, read a table, fetch a replay.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/http_client.h"

// The longest replay the format can hold, as the server takes it: a 52-byte header and 1048 blocks
// of 1000 bytes. Nothing longer is sent or fetched.
constexpr size_t WORLD_REPLAY_BYTES_MAX = 52 + 1048 * 1000;

// A game as GET /api/games/ID tells it (a send's answer fills id and state at least).
struct WorldGame {
    std::string id;
    std::string state;    // pending, verified or rejected
    std::string reason;   // of a rejected game
    std::string mode;     // classic, arcade, adrenaline
    std::string skill;    // easy, hard
    std::string name;
    int64_t score = 0;
    int64_t height = 0;
    int64_t level = 0;
    int64_t frames = 0;
    std::string submitted;   // UTC, as the server writes it
};

// One row of a table.
struct WorldEntry {
    int64_t rank = 0;
    std::string id;
    std::string name;
    int64_t score = 0;
    int64_t height = 0;
    int64_t level = 0;
    int64_t frames = 0;
    std::string submitted;
};

// How a call went: `status` 0 when no answer came (the network, a timeout; `error` says what),
// else the HTTP status, with the server's own reason in `error` when it refused.
struct WorldCall {
    long status = 0;
    std::string error;
};
// True for a 2xx answer that said what it should.
bool world_call_ok(const WorldCall& call);

// POST /api/games: 202 for a new game (id, state pending), 200 with the game for one sent before.
WorldCall world_send(const std::string& server, const std::string& replay, const HttpLimits& limits, WorldGame& game);
// GET /api/games/ID (an id as is_game_id takes it; any other is refused unasked).
WorldCall world_game(const std::string& server, const std::string& id, const HttpLimits& limits, WorldGame& game);
// GET /api/tables/MODE/SKILL: `limit` rows from `offset`, each name's best or (`all`) every game.
WorldCall world_table(const std::string& server, const std::string& mode, const std::string& skill, bool all,
                      int limit, int64_t offset, const HttpLimits& limits, std::vector<WorldEntry>& entries);
// A verified game's place in the table of its mode and skill: among each name's best, else (`among_all`)
// among every game. `rank` 0 when the first 20,000 rows do not show it.
WorldCall world_rank(const std::string& server, const WorldGame& game, const HttpLimits& limits, int64_t& rank,
                     bool& among_all);
// GET /api/games/ID/replay: the file, only when its SHA-256 is the id (at most WORLD_REPLAY_BYTES_MAX).
WorldCall world_replay(const std::string& server, const std::string& id, const HttpLimits& limits, std::string& bytes);
