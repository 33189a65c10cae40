// The HUD bar and the overlays drawn over the playfield.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct HudField {
    int16_t x;          // left edge on the screen; every field sits on row screen_height - 14
    std::string text;
};

extern const char* const REPLAY_NOTICE;   // "Replay - Select key to exit"
extern const char* const GAME_OVER_TEXT;  // "GAME OVER"

// Level, height, time left, lives and score as the bar shows them, left to right.
std::array<HudField, 5> hud_fields();
// The mode and skill of the game being played back, e.g. "Adrenaline HARD".
std::string replay_mode_label();

void draw_hud();
void draw_game_over();
void draw_replay_overlay();
