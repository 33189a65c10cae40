// The screen guard's games: recorded by the careful pilot from fixed seeds, one per mode and skill,
// and the hash of a screen that every picture test compares by.
#pragma once
#include <cstdint>
#include <string>
#include "pilot.h"

struct GameCase {
    const char* name;
    int32_t mode;
    int32_t skill;
    uint32_t seed;
    int maxFrames;
};

extern const GameCase GUARD_GAMES[6];

// Every pixel of the game's picture, row by row (FNV-1a over pixel pairs).
uint64_t screen_hash();
// Flies a game started by start_seeded_live_game(c.seed, ...) to its end as the guard flies it.
void fly_guard_game(const GameCase& c, Outcome& live);
// From the end of a game to the main menu: the name given when the game earned a place, the
// table or the game-over screen left.
void leave_the_game_end();
// Records the guard's game `c` from the main menu into the replay file `path` (the record slot's file
// copied there once the game is over and the game is back at the main menu).
void record_guard_game(const GameCase& c, const std::string& path);
