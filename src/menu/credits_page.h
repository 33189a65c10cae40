// The credits: a page of text that Select or Back leaves.
#pragma once
#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

constexpr int CREDIT_LINE_COUNT = 7;
extern const char* const CREDIT_LINES[CREDIT_LINE_COUNT];

bool credits_step(World& world, const FrameInput& input);
void draw_credits(const World& world, Picture& screen);
int credits_cursor_row(const World& world);
