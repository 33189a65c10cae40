// The HUD bar and the overlays drawn over the playfield.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/picture.h"

struct World;

struct HudField {
    int16_t x;          // left edge on the screen; every field's text box starts on row hud_text_y()
    std::string text;
};

extern const char* const GAME_OVER_TEXT;  // "GAME OVER"
extern const char* const SAVE_PROBLEM_TEXT;  // "Could not save: ", then what went wrong

// The top row of the HUD numbers' text boxes.
int hud_text_y();
// The top row of the replay overlay's mode label, just above the bar.
int replay_label_y();
// Level, height, time left, lives and score as the bar shows them, left to right.
std::array<HudField, 5> hud_fields(const World& world);
// The mode and skill of the game being played back, e.g. "Adrenaline Hard".
std::string replay_mode_label(const World& world);

void draw_hud(const World& world, Picture& screen);
void draw_game_over(Picture& screen);
// The top line (`notice`: the keys that leave the replay, as the player has them) and the mode.
void draw_replay_overlay(const World& world, Picture& screen, std::string_view notice);

// A replay made into a video (the replay tool's render): no instructions for a viewer, and the
// mode and skill as a title card over the first TITLE_CARD_FRAMES frames of its input. How it is
// shown is not the world's: only drawn.
extern int32_t replayShownAsVideo;
constexpr int32_t TITLE_CARD_FRAMES = 120;
constexpr int TITLE_CARD_Y = 24;
