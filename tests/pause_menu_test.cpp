// The pause menu: its own latch, the cursor, and leaving a game from it.
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/record.h"
#include "menu/pause_menu.h"
#include "record/random.h"
#include "shell/frame.h"
#include "shell/screen_state.h"

namespace {

class PauseMenu : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_record_defaults(gameRecord);
        pauseInputLatch = 0;
        screenState = SCREEN_PLAYING;
        set_paused(1);
    }
};

void tap(SDLKey key)
{
    set_key(key, true);
    pause_menu_step();
    release_all_keys();
    pause_menu_step();
}

TEST_F(PauseMenu, CursorWrapsBothWays)
{
    EXPECT_EQ(menuCursor, 0);
    tap(SDLK_UP);
    EXPECT_EQ(menuCursor, 3);
    tap(SDLK_DOWN);
    EXPECT_EQ(menuCursor, 0);
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    EXPECT_EQ(menuCursor, 2);
}

TEST_F(PauseMenu, LatchCarriesOverFromThePreviousPause)
{
    tap(SDLK_DOWN);
    set_key(SDLK_UP, true);
    pause_menu_step();
    EXPECT_EQ(menuCursor, 0);
    // "Resume" chosen: the latch stays set into the next pause.
    set_key(SDLK_UP, false);
    set_key(SDLK_x, true);
    pause_menu_step();
    EXPECT_EQ(menuCursor, 0);
    release_all_keys();
    pause_menu_step();
    set_key(SDLK_x, true);
    pause_menu_step();
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(pauseInputLatch, 1);

    set_paused(1);
    set_key(SDLK_x, false);
    set_key(SDLK_DOWN, true);
    pause_menu_step();
    EXPECT_EQ(menuCursor, 0) << "acts only after a frame with nothing held";
    release_all_keys();
    pause_menu_step();
    tap(SDLK_DOWN);
    EXPECT_EQ(menuCursor, 1);
}

TEST_F(PauseMenu, QuitRequestsTheEndAndStaysPaused)
{
    menuCursor = 3;
    tap(SDLK_x);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(paused, 1);
}

TEST_F(PauseMenu, PausedFramesDrawNothingFromTheGameStream)
{
    game_random_seed(4242);
    uint32_t expected = game_random_next();
    game_random_seed(4242);
    set_key(SDLK_DOWN, true);
    run_frames(3);
    release_all_keys();
    run_frames(3);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(game_random_next(), expected);
}

}  // namespace
