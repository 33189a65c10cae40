// The pause menu shown over a frozen game.
#include "menu/pause_menu.h"

#include <string>

#include "audio/audio.h"
#include "core/world.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "menu/menus.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "replay/replay.h"

namespace {

const char PAUSE_ITEMS[4][30] = {"Resume", "Change Music", "Main Menu", "Quit"};


}  // namespace

void leave_game_to_menus()
{
    if (gameRecord.playMode == PLAY_MODE_RECORD) {
        replay_abandon_recording();
    } else if (gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback();
        gameRecord.playMode = PLAY_MODE_RECORD;
    }
    set_paused(0);
    if (screenState == SCREEN_PLAYING) {
        // Through the game-over screen, which brings the menu picture back itself.
        screenState = SCREEN_GAME_OVER;
    } else {
        screenState = SCREEN_MAIN_MENU;
        load_background(1);
    }
    menuPage = SCREEN_MAIN_MENU;
    menuCursor = 0;
    // The Select that chose this must not also act on the page that follows.
    inputLatch = 1;
    stop_music();
}

void pause_menu_step()
{
    // The game step does not run while paused, so the pause menu reads the controls itself.
    const ControlState c = read_controls();
    sample_pause_key(c);
    if (c.select && pauseInputLatch == 0) {
        pauseInputLatch = 1;
        switch (menuCursor) {
        case 0:
            set_paused(0);
            break;
        case 1:
            play_next_music();
            break;
        case 2:
            leave_game_to_menus();
            break;
        case 3:
            // Left through the pause menu, the game is not kept: the slot keeps the game it held,
            // as "Main Menu" leaves it. (A window closed in play still keeps its game.)
            if (gameRecord.playMode == PLAY_MODE_RECORD)
                replay_abandon_recording();
            quitRequested = 1;
            break;
        default:
            break;
        }
        return;
    }
    // Space and Escape close the menu they opened, on a fresh press.
    if (take_pause_key_press() == 1) {
        pauseInputLatch = 1;
        set_paused(0);
        return;
    }
    if (c.up && pauseInputLatch == 0) {
        menuCursor = menuCursor <= 0 ? 3 : menuCursor - 1;
        pauseInputLatch = 1;
    } else if (c.down && pauseInputLatch == 0) {
        menuCursor = menuCursor >= 3 ? 0 : menuCursor + 1;
        pauseInputLatch = 1;
    } else if (!c.up && !c.down && !c.select && !c.left && !c.right && !c.start && !c.escape) {
        pauseInputLatch = 0;
    }
}

void draw_pause_menu()
{
    const Rgb ink = text_colour();
    const Rect src = {0, 0, 200, 100};
    blend_picture(pause_panel, screen_width / 2 - 100, 20, screen, screen_width, screen_height, 12, src, 200, 128);
    // The panel is only half white: the outline keeps the text readable over a dark picture.
    const std::string heading = "Game Paused";
    draw_outlined_text(screen, heading, static_cast<int16_t>(centred_x(heading)), 20, ink.r, ink.g, ink.b);
    for (int i = 0; i < 4; i++)
        draw_outlined_text(screen, PAUSE_ITEMS[i], 100, static_cast<int16_t>(48 + 14 * i), ink.r, ink.g, ink.b);
    // No particle here: a paused game must not draw from the game stream.
    draw_menu_cursor(0);
}
