// The game's own part of a frame: the clock, the ship's flight, lives, respawn and game over.
#pragma once

struct World;

// A played-back game's game-over screen shows this long (3 s) and then leaves: nobody presses
// through a replay's game over, and a video of it ends as long after.
constexpr long PLAYBACK_GAME_OVER_FRAMES = 120;

// A frame of play: the clock, the ship lost on contact, the frame's controls (live or replayed)
// and the flight.
void playing_step(World& world);
// Once the lost ship's explosion has died out: respawn, or the game is over. True when the game
// just ended earned a place in its table, whose name is asked for next.
bool ship_lost_check(World& world);
void respawn_ship(World& world);
void title_step(World& world);
void game_over_step(World& world);
// Start during a replay, or a replay out of input: back to the menu page the replay was started from.
void end_playback_to_main_menu(World& world);
