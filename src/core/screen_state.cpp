// The screen-state machine's values and the shell flags that go with it.
#include "core/screen_state.h"

int32_t quitRequested = 0;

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
    const int32_t ranPauseMenu = frameRanPauseMenu;
    world.screen = ScreenFlags{};
    world.screen.frameRanPauseMenu = ranPauseMenu;
    quitRequested = 0;
}
