// The game step: one frame of game and menu logic, with lives, respawn and game over.
#pragma once

void game_step();
void respawn_ship();
void title_step();
void game_over_step();
// Start during a replay, or a replay out of input: back to the menu page the replay was started from.
void end_playback_to_main_menu();
