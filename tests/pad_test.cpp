// A game controller by its standard names: a pad made in software, plugged in while the game runs,
// works the menus, flies the ship and pauses it, and is let go when pulled out.
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/controls.h"
#include "game/new_game.h"
#include "platform/input.h"
#include "platform/clock.h"
#include "shell/main_loop.h"

namespace {

// Frames as the main loop runs them: the events (a pad plugged in or pulled out) and the pad's
// state taken, then the frame.
void pass_frames(int n)
{
    for (int i = 0; i < n; i++)
        main_loop_pass(false);
}

class Pad : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (!attach_virtual_pad())
            GTEST_SKIP() << "this platform makes no pads in software";
        pass_frames(3);   // the pad plugged in is seen
        ASSERT_TRUE(pad_attached());
        ASSERT_TRUE(pad_standard());
    }
    void TearDown() override
    {
        detach_virtual_pad();
        GameTest::TearDown();
    }
    // A button pressed for a few frames and let go, as a player presses it.
    static void press(PadButton button)
    {
        set_virtual_pad_button(button, true);
        pass_frames(3);
        set_virtual_pad_button(button, false);
        pass_frames(3);
    }
    static void begin_game()
    {
        skip_to_main_menu();
        start_new_game(world, GAME_MODE_ARCADE, ticks_ms());
        draw_screen();
        ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    }
    // The control byte of the frame flown with the button held (and the stick where it is).
    static uint8_t flown_with(std::initializer_list<PadButton> held, int16_t stick_x = 0)
    {
        for (PadButton b : held)
            set_virtual_pad_button(b, true);
        set_virtual_pad_axis(0, stick_x);
        pass_frames(2);
        const uint8_t byte = world.counters.inputByte;
        for (PadButton b : held)
            set_virtual_pad_button(b, false);
        set_virtual_pad_axis(0, 0);
        pass_frames(2);
        return byte;
    }
};

TEST_F(Pad, TheMenusByStandardNames)
{
    skip_to_main_menu();
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    press(PAD_DPDOWN);
    press(PAD_DPDOWN);
    EXPECT_EQ(world.screen.menuCursor, 2);
    press(PAD_A);   // "Controls"
    EXPECT_EQ(world.screen.screenState, SCREEN_CONTROLS);
    press(PAD_B);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    press(PAD_DPUP);
    press(PAD_DPUP);
    EXPECT_EQ(world.screen.menuCursor, 0);
    press(PAD_A);   // "Start Game"
    EXPECT_EQ(world.screen.screenState, SCREEN_START_MENU);
    press(PAD_A);   // "Classic"
    pass_frames(60);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
    EXPECT_EQ(world.gameRecord.gameMode, GAME_MODE_CLASSIC);
}

TEST_F(Pad, ThrustTurnsAndBombByStandardNamesAndTheStick)
{
    begin_game();
    struct Case {
        const char* what;
        std::initializer_list<PadButton> held;
        int16_t stick;
        uint8_t byte;
    };
    const Case cases[] = {
        {"a thrusts", {PAD_A}, 0, INPUT_THRUST},
        {"the d-pad turns", {PAD_DPLEFT}, 0, INPUT_LEFT | INPUT_FAST_TURN},
        {"the d-pad turns the other way", {PAD_DPRIGHT}, 0, INPUT_RIGHT | INPUT_FAST_TURN},
        {"the left shoulder turns finely", {PAD_DPRIGHT, PAD_LEFTSHOULDER}, 0, INPUT_RIGHT},
        {"the stick turns", {PAD_A}, -30000, INPUT_THRUST | INPUT_LEFT | INPUT_FAST_TURN},
        {"a button nobody bound does nothing", {PAD_X}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flown_with(c.held, c.stick), c.byte) << c.what;
    world.gameRecord.bombCount = 3;
    world.gameRecord.bombEnabled = 1;
    EXPECT_EQ(flown_with({PAD_RIGHTSHOULDER}) & INPUT_BOMB, INPUT_BOMB) << "the right shoulder bombs";
}

TEST_F(Pad, StartPausesAndAResumes)
{
    begin_game();
    press(PAD_START);
    ASSERT_TRUE(world.screen.paused);
    EXPECT_EQ(world.screen.menuCursor, 0);   // "Resume"
    press(PAD_A);
    EXPECT_FALSE(world.screen.paused);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
}

TEST_F(Pad, APadPluggedInMidGameIsTakenAndOnePulledOutLetGo)
{
    detach_virtual_pad();
    pass_frames(3);
    EXPECT_FALSE(pad_attached());
    begin_game();
    EXPECT_EQ(flown_with({PAD_A}), 0) << "no pad yet";
    ASSERT_TRUE(attach_virtual_pad());
    pass_frames(3);
    ASSERT_TRUE(pad_attached());
    EXPECT_EQ(flown_with({PAD_A}), INPUT_THRUST);
    detach_virtual_pad();
    pass_frames(3);
    EXPECT_FALSE(pad_attached());
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
}

}  // namespace
