// The screen-state machine's values and the shell flags that go with it.
#pragma once
#include <cstdint>
#include <SDL.h>

constexpr int32_t SCREEN_TITLE = 1;
constexpr int32_t SCREEN_PLAYING = 2;
constexpr int32_t SCREEN_GAME_OVER = 3;
constexpr int32_t SCREEN_SHIP_LOST = 6;
constexpr int32_t SCREEN_STARTING = 8;
constexpr int32_t SCREEN_MAIN_MENU = 9;
constexpr int32_t SCREEN_START_MENU = 10;
constexpr int32_t SCREEN_OPTIONS = 11;
constexpr int32_t SCREEN_CONTROLS = 12;
constexpr int32_t SCREEN_CREDITS = 13;
constexpr int32_t SCREEN_HOW_TO_PLAY = 14;
constexpr int32_t SCREEN_NAME_ENTRY = 15;
constexpr int32_t SCREEN_HIGH_SCORES = 16;

extern int32_t screenState;
extern int32_t menuPage;
extern int32_t menuCursor;
extern int32_t paused;
extern int32_t quitRequested;
extern int32_t inputLatch;
extern int32_t titleFrameCount;
extern int32_t gameOverCountdown;
// 1 when this frame ran the pause menu instead of the game step: the game stands still, and
// nothing drawn in such a frame may move it (replays never see these frames).
extern int32_t frameRanPauseMenu;

// Joystick 0, or null when none is attached: every button then reads as released.
extern SDL_Joystick* joystick;
int joystick_button(int button);

// The title menu pages: their logic runs in the game step, their drawing over the backdrop.
bool is_menu_screen(int32_t state);
void set_paused(int flag);   // also puts the cursor back on the first item
void reset_shell_state();    // the values a fresh process starts with
