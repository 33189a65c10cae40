// The screen-state machine's values and the shell flags that go with it.
#include "core/screen_state.h"

int32_t screenState = 0;
int32_t menuPage = 9;
int32_t menuCursor = 0;
int32_t paused = 0;
int32_t quitRequested = 0;
int32_t inputLatch = 0;
int32_t titleFrameCount = 0;
int32_t gameOverCountdown = 750;
int32_t frameRanPauseMenu = 0;

SDL_Joystick* joystick = nullptr;

int joystick_button(int button)
{
    if (joystick == nullptr || button >= SDL_JoystickNumButtons(joystick))
        return 0;
    return SDL_JoystickGetButton(joystick, button) ? 1 : 0;
}

bool is_menu_screen(int32_t state)
{
    switch (state) {
    case SCREEN_MAIN_MENU:
    case SCREEN_START_MENU:
    case SCREEN_OPTIONS:
    case SCREEN_CONTROLS:
    case SCREEN_CREDITS:
    case SCREEN_HOW_TO_PLAY:
    case SCREEN_NAME_ENTRY:
    case SCREEN_HIGH_SCORES:
        return true;
    default:
        return false;
    }
}

void set_paused(int flag)
{
    paused = flag == 1 ? 1 : 0;
    menuCursor = 0;
}

void reset_shell_state()
{
    screenState = 0;
    menuPage = 9;
    menuCursor = 0;
    paused = 0;
    quitRequested = 0;
    inputLatch = 0;
    titleFrameCount = 0;
    gameOverCountdown = 750;
}
