// The main loop: the world on the screen, its input sampled and its frame run, its sounds played and its picture shown.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

#include "core/world.h"
#include "game/controls.h"

// The world on the screen: the one the player plays, hears and sees.
extern World world;
// The program is to end (the window closed, a signal, "Exit" or the pause menu's "Quit" reported
// by the world on the screen, a replay watched with --quit-at-end over).
extern int32_t quitRequested;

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
// One frame of the world on the screen with this input: the last picture shown, the frame (or the
// replay controls' work), its events played, the ghost's frame, and the new picture drawn.
void run_frame(const FrameInput& input);
// The same with the keys and the pad as they are now (the tests and tools that drive the game by
// its real controls).
void run_frame();
// Plays the events the world on the screen reported, and takes its request to end the program.
void take_world_events(const World& shown);
// Draws the world on the screen as the frame left it, with the ghost's ship when one flies.
void draw_screen();
// Draws the title and shows it at once, at the end of the start-up: the first frame would only show
// what it draws when the next frame begins, a frame period or two later.
void show_first_picture();
// Waits until framePeriodMs have passed since lastFrameTick; a late frame is not caught up.
void wait_for_frame_time();
