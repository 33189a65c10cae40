// Running a world other than the one on the screen: nothing of it is heard, played or shown.
#pragma once
#include <cstdint>

#include "core/picture.h"
#include "core/world.h"

// A world run beside the one on the screen (a replay read ahead, the ghost), with pictures of its
// own to draw on: drawing is part of a world's course (debris moves, the exhaust leaves from where
// the ship was drawn), but none of it may reach the screen.
struct AsideWorld {
    World world;
    Picture screen;
    Picture canvas;
};

// Above 0 while an aside world is the world.
extern int32_t asideDepth;

// Swaps the aside world in: it is `world` (and draws on its own pictures), with sound and controls
// held off, until aside_leave swaps it out again.
void aside_enter(AsideWorld& a);
void aside_leave(AsideWorld& a);
// One frame of whatever world is in: draw the frame the last step made, then step the next. Worlds
// run aside are kept between a step and its drawing, where a replay's snapshots are taken too.
void aside_frame();
