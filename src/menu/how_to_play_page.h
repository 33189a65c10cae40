// How To Play: three pages on the goal, the way through a section and how a ship is lost, and a climb to watch.
#pragma once
#include <cstdint>

#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

constexpr int HOW_TO_PLAY_LINE_COUNT = 10;
constexpr int HOW_TO_PLAY_PAGE_COUNT = 3;
// The pages of How To Play: the goal, the way through a section, how a ship is lost (with the
// items "Watch a climb" and "Main Menu" on its last two lines).
extern const char* const HOW_TO_PLAY_PAGES[HOW_TO_PLAY_PAGE_COUNT][HOW_TO_PLAY_LINE_COUNT];

// From the main menu: its first page.
void enter_how_to_play(World& world);
bool how_to_play_step(World& world, const FrameInput& input);
void draw_how_to_play(const World& world, Picture& screen);
int how_to_play_cursor_row(const World& world);
