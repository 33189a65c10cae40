// The main loop, the frame function and the draw dispatch: one frame, start to end.
#pragma once
#include <cstdint>

extern int32_t framePeriodMs;
extern uint32_t lastFrameTick;
// 1 when this frame ran the pause menu instead of the game step: the game stands still, and
// nothing drawn in such a frame may move it (replays never see these frames).
extern int32_t frameRanPauseMenu;

void main_loop();
void run_frame();
void draw_screen();
// Waits until framePeriodMs have passed since lastFrameTick; a late frame is not caught up.
void wait_for_frame_time();
