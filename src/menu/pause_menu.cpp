// The pause menu shown over a frozen game.
#include "menu/pause_menu.h"

#include <string>

#include "audio/audio.h"
#include "core/screen_state.h"
#include "menu/menu_common.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "replay/replay.h"

namespace {

const char PAUSE_ITEMS[4][30] = {"Resume", "Change Music", "Main Menu", "Quit"};

}  // namespace

void leave_game_to_menus(World& world)
{
    if (world.gameRecord.playMode == PLAY_MODE_RECORD) {
        replay_abandon_recording(world);
    } else if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
    set_paused(world, false);
    if (world.screen.screenState == SCREEN_PLAYING) {
        // Through the game-over screen, which brings the menu picture back itself.
        world.screen.screenState = SCREEN_GAME_OVER;
    } else {
        world.screen.screenState = SCREEN_MAIN_MENU;
        load_background(world, 1);
    }
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.menuCursor = 0;
    // The Select that chose this must not also act on the page that follows.
    world.screen.inputLatch = true;
    stop_music(world);
}

void pause_for_lost_focus(World& world)
{
    const bool live_game = world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
    if (world.screen.paused || !live_game || world.gameRecord.playMode != PLAY_MODE_RECORD)
        return;
    set_paused(world, true);
    // Keys held as the focus went are not the player's choice in the menu.
    world.menus.pauseInputLatch = true;
}

void pause_menu_step(World& world, const FrameInput& input)
{
    // The game step does not run while paused, so the pause menu takes the controls itself.
    const ControlState c = input.controls;
    sample_pause_key(world, c);
    if (c.select && !world.menus.pauseInputLatch) {
        world.menus.pauseInputLatch = true;
        switch (world.screen.menuCursor) {
        case 0:
            set_paused(world, false);
            break;
        case 1:
            play_next_music(world);
            break;
        case 2:
            leave_game_to_menus(world);
            break;
        case 3:
            // Left through the pause menu, the game is not kept: the slot keeps the game it held,
            // as "Main Menu" leaves it. (A window closed in play still keeps its game.)
            if (world.gameRecord.playMode == PLAY_MODE_RECORD)
                replay_abandon_recording(world);
            world_event(world, WORLD_EVENT_QUIT);
            break;
        default:
            break;
        }
        return;
    }
    // Space and Escape close the menu they opened, on a fresh press.
    if (take_pause_key_press(world)) {
        world.menus.pauseInputLatch = true;
        set_paused(world, false);
        return;
    }
    if (c.up && !world.menus.pauseInputLatch) {
        world.screen.menuCursor = world.screen.menuCursor <= 0 ? 3 : world.screen.menuCursor - 1;
        world.menus.pauseInputLatch = true;
    } else if (c.down && !world.menus.pauseInputLatch) {
        world.screen.menuCursor = world.screen.menuCursor >= 3 ? 0 : world.screen.menuCursor + 1;
        world.menus.pauseInputLatch = true;
    } else if (!c.up && !c.down && !c.select && !c.left && !c.right && !c.start && !c.escape) {
        world.menus.pauseInputLatch = false;
    }
}

void draw_pause_menu(const World& world, Picture& screen)
{
    const Rgb ink = text_colour();
    const Rect src = {0, 0, 200, 100};
    blend_picture(pause_panel, screen_width / 2 - 100, 20, screen, screen_width, screen_height, 12, src, 200, 128);
    // The panel is only half white: the outline keeps the text readable over a dark picture.
    const std::string heading = "Game Paused";
    draw_outlined_text(screen, heading, static_cast<int16_t>(centred_x(heading)), 20, ink.r, ink.g, ink.b);
    for (int i = 0; i < 4; i++)
        draw_outlined_text(screen, PAUSE_ITEMS[i], 100, static_cast<int16_t>(48 + 14 * i), ink.r, ink.g, ink.b);
    // The star turns with no sparkle here: a paused game must not draw from the game stream.
    draw_menu_cursor_on_row(world, screen, world.screen.menuCursor);
}
