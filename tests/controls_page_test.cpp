// The Controls page: choosing an action's new key, Escape to keep the old one, Defaults, and keys.cfg.
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "game/key_bindings.h"
#include "menu/controls_page.h"
#include "menu/menu_common.h"
#include "menu/menus.h"
#include "render/surface.h"
#include "shell/main_loop.h"

namespace {

class ControlsPage : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        skip_to_main_menu();
        release_all_keys();
        world.screen.inputLatch = 0;
    }
};

void menu_frame()
{
    sample_controls(world, sample_frame_input(ticks_ms()));
    menu_step(world, sample_frame_input(ticks_ms()));
}

void tap(Key key)
{
    set_key(key, true);
    menu_frame();
    release_all_keys();
    menu_frame();
}

// From the main menu's "Controls" to the row of the action.
void open_on_row(int row)
{
    tap(KEY_DOWN);
    tap(KEY_DOWN);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_CONTROLS);
    for (int i = 0; i < row; i++)
        tap(KEY_DOWN);
    ASSERT_EQ(world.screen.menuCursor, row);
}

Key key_of(Action a)
{
    return keyBindings[static_cast<size_t>(a)].key;
}

TEST_F(ControlsPage, ChosenActionTakesTheNextKeyAndKeepsItInKeysCfg)
{
    open_on_row(ACTION_THRUST);
    set_key(KEY_X, true);
    menu_frame();
    EXPECT_EQ(world.menus.remapAction, ACTION_THRUST);
    // The x that chose the row is still down: it is not taken for the new key.
    menu_frame();
    menu_frame();
    EXPECT_EQ(key_of(ACTION_THRUST), KEY_X);
    release_all_keys();
    menu_frame();
    set_key(KEY_W, true);
    menu_frame();
    EXPECT_EQ(world.menus.remapAction, -1);
    EXPECT_EQ(key_of(ACTION_THRUST), KEY_W);
    EXPECT_NE(read_file(KEYS_FILE_NAME).find("\nthrust=w\n"), std::string::npos);
    // Still held, the new key does not choose the row again; pressed afresh it does, and x no longer.
    menu_frame();
    EXPECT_EQ(world.menus.remapAction, -1);
    release_all_keys();
    menu_frame();
    tap(KEY_X);
    EXPECT_EQ(world.menus.remapAction, -1);
    tap(KEY_W);
    EXPECT_EQ(world.menus.remapAction, ACTION_THRUST);
}

TEST_F(ControlsPage, KeyOfAnotherActionIsSwapped)
{
    open_on_row(ACTION_BOMB);
    tap(KEY_X);
    tap(KEY_Z);   // fine turn's key
    EXPECT_EQ(key_of(ACTION_BOMB), KEY_Z);
    EXPECT_EQ(key_of(ACTION_FINE_TURN), KEY_C);
}

TEST_F(ControlsPage, EscapeKeepsTheKeyAndStaysOnThePage)
{
    open_on_row(ACTION_TURN_LEFT);
    tap(KEY_X);
    ASSERT_EQ(world.menus.remapAction, ACTION_TURN_LEFT);
    set_key(KEY_ESCAPE, true);
    menu_frame();
    EXPECT_EQ(world.menus.remapAction, -1);
    EXPECT_EQ(key_of(ACTION_TURN_LEFT), KEY_LEFT);
    menu_frame();   // the same Escape, still held, does not also leave the page
    EXPECT_EQ(world.screen.screenState, SCREEN_CONTROLS);
    release_all_keys();
    menu_frame();
    tap(KEY_ESCAPE);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(file_size(KEYS_FILE_NAME), -1);
}

TEST_F(ControlsPage, DefaultsPutEveryKeyBack)
{
    open_on_row(ACTION_COUNT);   // "Defaults" follows the actions
    bind_key(ACTION_THRUST, KEY_W);
    bind_button(ACTION_BOMB, 2);
    tap(KEY_W);
    EXPECT_EQ(key_of(ACTION_THRUST), KEY_X);
    EXPECT_EQ(buttons_text(keyBindings[ACTION_BOMB]), "14");
    EXPECT_EQ(buttons_text(keyBindings[ACTION_TURN_LEFT]), "2,1,3");
    EXPECT_NE(read_file(KEYS_FILE_NAME).find("\nthrust=x\n"), std::string::npos);
    tap(KEY_DOWN);
    tap(KEY_X);   // "Back"
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
}

TEST_F(ControlsPage, ShowsThePlayersKeys)
{
    open_on_row(0);
    run_frames(1);
    const Picture before = screen;
    bind_key(ACTION_MENU_DOWN, KEY_LCTRL);
    run_frames(1);
    // In the "Menu down" row the key column changes and the action's name does not.
    const int row_top = MENU_ITEM_Y + MENU_LINE_STEP * ACTION_MENU_DOWN;
    int key_changed = 0, label_changed = 0;
    for (int y = row_top; y < row_top + MENU_LINE_STEP; y++)
        for (int x = MENU_ITEM_X; x < screen.width; x++) {
            const size_t at = static_cast<size_t>(y * screen.pitch + x);
            if (screen.pixels[at] != before.pixels[at])
                (x >= 190 ? key_changed : label_changed)++;
        }
    EXPECT_GT(key_changed, 20);
    EXPECT_EQ(label_changed, 0);
}

}  // namespace
