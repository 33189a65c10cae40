// The high-score tables: the five places of each mode and skill, and their games to watch.
#pragma once
#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

bool high_scores_step(World& world, const FrameInput& input);
void draw_high_scores(const World& world, Picture& screen);
int high_scores_cursor_row(const World& world);
