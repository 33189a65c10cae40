// The world table in its database: the games sent, the queue of those waiting to be played, the
// ranks, and the numbered versions of the schema.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.h"

// The schema this build makes and reads; a database of an older one is upgraded at start.
constexpr int SCHEMA_VERSION = 1;

// Makes the schema, or upgrades it to this build's version, in one transaction (servers that start
// together take turns). False and why when the database cannot be changed or is of a newer build.
bool store_prepare(Db& db, std::string& why);
// The version the database holds, 0 for none; -1 when it cannot be read.
int store_schema_version(Db& db);

struct StoredGame {
    int64_t seq = 0;                // the order games came in: who was first
    std::string id;
    std::string state;              // pending, verified, rejected
    std::string reason;             // why it was rejected
    int32_t mode = 0, skill = 0;
    std::string name;
    bool played = false;            // the numbers below are the server's own (verified games)
    int64_t score = 0, height = 0, level = 0, frames = 0;
    int64_t submittedMs = 0;
    std::string verifiedBy;         // the build that decided
    std::string recheck;            // what a later build gave, when it differs
};

enum AddOutcome { ADD_NEW, ADD_KNOWN, ADD_FAILED };
// Stores a game sent as pending, committed before this returns. ADD_KNOWN when that file is there
// already.
AddOutcome store_add_game(Db& db, const std::string& id, const std::string& bytes, int32_t mode, int32_t skill,
                          const std::string& name, int64_t nowMs, std::string& why);
// The game of that id; nullopt when there is none (ok tells whether the database answered).
std::optional<StoredGame> store_find_game(Db& db, const std::string& id, bool& ok);
std::optional<std::string> store_replay_bytes(Db& db, const std::string& id, bool& ok);
// A page of a table: the verified games of a mode and skill in rank order (score, then height,
// then who was first), each name's best only unless `all`.
std::vector<StoredGame> store_table(Db& db, int32_t mode, int32_t skill, bool all, int64_t limit, int64_t offset,
                                    bool& ok);
// Verified games in the order they came, after the one of seq `after`.
std::vector<StoredGame> store_verified_after(Db& db, int64_t after, int64_t limit, bool& ok);
// How many games are in that state.
int64_t store_count(Db& db, const std::string& state, bool& ok);

struct ClaimedGame {
    int64_t seq = 0;
    std::string id;
    std::string bytes;
    int failures = 0;          // workers that stopped on it before
    std::string lastFailure;   // how the last one stopped
};
// Takes the first pending game that no other verifier holds, for leaseMs; nullopt when none waits.
// Several servers on one PostgreSQL database each take a different game.
std::optional<ClaimedGame> store_claim(Db& db, const std::string& token, int64_t nowMs, int64_t leaseMs, bool& ok);

struct GameResult {
    int64_t score = 0, height = 0, level = 0, frames = 0;
};
// The verdict on a claimed game, taken only while the claim is still this verifier's: false when
// another one has taken the game since (or the database did not answer).
bool store_verify(Db& db, int64_t seq, const std::string& token, const GameResult& result,
                  const std::string& build, int64_t nowMs);
bool store_reject(Db& db, int64_t seq, const std::string& token, const std::string& reason,
                  const std::string& build, int64_t nowMs);
// A worker stopped on the game (how: `why`): counted, and the game is free to be taken again at once.
// False when the claim was lost.
bool store_fail(Db& db, int64_t seq, const std::string& token, const std::string& why);
// Gives a claimed game back untouched (the server is stopping).
bool store_release(Db& db, int64_t seq, const std::string& token);
// What this build gives for a verified game whose stored result it does not reproduce; "" clears it.
bool store_mark_recheck(Db& db, int64_t seq, const std::string& note);
