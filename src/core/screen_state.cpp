// The screen-state machine's values and the shell flags that go with it.
#include "core/screen_state.h"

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

void set_paused(World& world, bool flag)
{
    world.screen.paused = flag;
    world.screen.menuCursor = 0;
}

