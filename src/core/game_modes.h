// The game's rules by mode, named once: lives, speed, thrust, landscape, climb and table, and the tables by mode and skill.
#pragma once
#include <cstdint>

#include "core/game_record.h"

// How thickly a mode's landscape is built: rectangles per section, 10 or 4 times its number.
enum SectionDensity : int32_t {
    SECTIONS_DENSE,
    SECTIONS_SPARSE,
};

struct GameModeInfo {
    int32_t mode;               // GAME_MODE_
    const char* name;           // "Classic", as the menus and the tables show it
    const char* description;    // the start menu's line under the modes
    int32_t lives;
    int32_t speedLimit;         // 16.16
    bool autoThrust;            // the engine always fires
    SectionDensity sections;
    const char* demoFile;       // the shipped climb of the mode
    const char* tableLetters;   // the first letters of its table's file names: "cl" for "cle01"
    const char* id;             // in lower case, for file names and tools: "classic"
};

constexpr int GAME_MODE_COUNT = 3;
extern const GameModeInfo GAME_MODES[GAME_MODE_COUNT];
// The row of the mode, or null for a number that is no mode of the game.
const GameModeInfo* game_mode_info(int32_t mode);

constexpr int SKILL_COUNT = 2;
extern const char* const SKILL_NAMES[SKILL_COUNT];     // "Easy", "Hard"
extern const char* const SKILL_LETTERS[SKILL_COUNT];   // "e", "h": the table file names' third letter

// Six tables, one per mode and skill, numbered Classic Easy 0, Classic Hard 1, Arcade Easy 2 ...
constexpr int TABLE_COUNT = GAME_MODE_COUNT * SKILL_COUNT;
// The table of the mode and skill, or -1 when either is none of the game's.
int32_t table_index(int32_t mode, int32_t skill);
// The mode and skill of a table (0..TABLE_COUNT-1).
int32_t table_mode(int32_t table);
int32_t table_skill(int32_t table);
