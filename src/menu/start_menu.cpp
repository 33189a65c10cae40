// The start menu: a game of each mode, and the way back.
#include "menu/start_menu.h"

#include "core/game_modes.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "menu/menu_common.h"

namespace {

// The modes in their order, then "Back".
constexpr int32_t BACK_ITEM = GAME_MODE_COUNT;
constexpr int DESCRIPTION_Y = 146;

}  // namespace

bool start_menu_step(World& world, const FrameInput& input)
{
    if (menu_attract_step(world))
        return true;
    const int32_t cursor = world.screen.menuCursor;
    if (world.counters.controls.select && !world.screen.inputLatch) {
        world.menus.attractCountdown = ATTRACT_FRAMES;
        if (cursor >= 0 && cursor < BACK_ITEM) {
            // The game stream has just been seeded for the recording: nothing more of this
            // frame may draw from it, or the replay would not see the same numbers.
            start_new_game(world, GAME_MODES[cursor].mode, input.clockMs);
            return true;
        }
        menu_go_to_page(world, SCREEN_MAIN_MENU);
    }
    if (menu_escape_back(world))
        world.menus.attractCountdown = ATTRACT_FRAMES;
    if (menu_move_cursor_wrapping(world, BACK_ITEM))
        world.menus.attractCountdown = ATTRACT_FRAMES;
    menu_release_latch(world, false, false);
    return false;
}

void draw_start_menu(const World& world, Picture& screen)
{
    menu_title(screen, "Start Game Menu");
    for (int i = 0; i < GAME_MODE_COUNT; i++)
        menu_text(screen, GAME_MODES[i].name, MENU_ITEM_X, MENU_ITEM_Y + MENU_LINE_STEP * i);
    menu_text(screen, "Back", MENU_ITEM_X, MENU_ITEM_Y + MENU_LINE_STEP * BACK_ITEM);
    const int32_t cursor = world.screen.menuCursor;
    if (cursor >= 0 && cursor < BACK_ITEM)
        menu_text(screen, GAME_MODES[cursor].description, MENU_ITEM_X, DESCRIPTION_Y);
    draw_menu_cursor_on_row(world, screen, cursor);
}

int start_menu_cursor_row(const World& world)
{
    return world.screen.menuCursor;
}
