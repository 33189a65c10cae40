// The main loop, the frame function and the draw dispatch: one frame, start to end.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

#include "replay/replay.h"

extern int32_t framePeriodMs;
extern uint32_t lastFrameTick;
// Set by the SIGHUP handler (the terminal was closed); the main loop takes it as a quit request.
extern volatile std::sig_atomic_t hangUpReceived;

// SDL turns SIGINT and SIGTERM into its quit event; SIGHUP ends the game the same orderly way.
void quit_on_hang_up();

void main_loop();
// One pass of the main loop: an event, the frame time (when paced) and one frame. False once the
// game is to end. The browser calls it once per frame from its own loop, unpaced.
bool main_loop_pass(bool paced);
void run_frame();
// One frame's logic, nothing presented or drawn: the pause menu's step or the game step, then the
// engine hum. run_frame is present, step_frame, draw_screen.
void step_frame();
void draw_screen();
// Starts a replay as the main menu's "Replay Game" starts it, outside the menus (the replay tool, the
// page): the menu as the place it starts from, its first picture drawn. False when it does not start.
bool start_replay_from_menu(const std::string& path);
// A live, recorded game whose game stream starts from the header's seed: started as its replay will
// start, then recorded as any live game is, into the slot's recording file (the pilots of the demo
// tool and the tests fly such games). False when the file cannot be written or the game not started.
bool start_live_game_from_header(const ReplayHeader& h);
// Draws the title and shows it at once, at the end of the start-up: the first frame would only show
// what it draws when the next frame begins, a frame period or two later.
void show_first_picture();
// Waits until framePeriodMs have passed since lastFrameTick; a late frame is not caught up.
void wait_for_frame_time();
