// The ghost: the best game of the table being played, or a game to race, flown beside a live game.
#pragma once
#include <cstdint>
#include <string>

#include "core/world.h"

// The player's choice ("Ghost" on the options page) is kept in this file of the game's folder, as
// a line "ghost=on" or "ghost=off": the 100-byte settings file has no room for it.
extern const char* const GHOST_CONFIG_FILE_NAME;   // "ghost.cfg"

// A world of its own, stepped beside the live one through the same frame with no input: nothing of
// it is heard, and only its ship is shown.
struct Ghost {
    bool active = false;   // flying: its world is in play
    World world;
};
extern Ghost ghost;

// Called with a live game just started (its first picture not drawn yet): when the player wants a
// ghost and the table of the game's mode and skill has a best game, that game starts beside it.
void ghost_begin(const World& live);
// A race: the replay file at `path` flies as the ghost of the next live game that starts, and of
// that game only, whatever the player's ghost choice (a world table entry to beat, say).
void ghost_race_next_game(const std::string& path);
// One frame of the ghost beside a frame of live play; it ends with the live game, or its own.
void ghost_step(const World& live);
void ghost_end();
// The ghost's world while it flies beside the live game (its ship is drawn over it), else null.
const World* flying_ghost();

// ghost.cfg: reads the choice into ghostOption (off without a file) / writes it when it changed.
void load_ghost_choice();
void save_ghost_choice_if_changed();
