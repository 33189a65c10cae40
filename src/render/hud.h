// The HUD bar and the overlays drawn over the playfield.
#pragma once

void draw_hud();
void draw_game_over();
void draw_replay_overlay();
