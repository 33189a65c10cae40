// The title menu pages: cursor movement, the latch, option values, the attract mode and starting games.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/controls.h"
#include "game/record.h"
#include "menu/menus.h"
#include "record/high_scores.h"
#include "record/random.h"
#include "shell/screen_state.h"

namespace {

class Menus : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_record_defaults(gameRecord);
        gameRecord.playMode = PLAY_MODE_RECORD;
        attractCountdown = 1000;
        replaySlot = 0;
        scoreTableIndex = 0;
        inputLatch = 0;
        open_page(SCREEN_MAIN_MENU);
    }
    static void open_page(int32_t page)
    {
        screenState = page;
        menuPage = page;
        menuCursor = 0;
    }
};

// One frame of menu logic with the keys as they are now in SDL's key-state array.
int menu_frame()
{
    sample_controls();
    return menu_step();
}

// Press a key for one frame, then release everything for one frame.
void tap(SDLKey key)
{
    set_key(key, true);
    menu_frame();
    release_all_keys();
    menu_frame();
}

void hold(SDLKey key, int frames)
{
    set_key(key, true);
    for (int i = 0; i < frames; i++)
        menu_frame();
    release_all_keys();
}

TEST_F(Menus, CursorWrapsOnEveryPage)
{
    struct Case {
        int32_t page;
        int32_t last;
    };
    const Case cases[] = {{SCREEN_MAIN_MENU, 7}, {SCREEN_START_MENU, 3}, {SCREEN_OPTIONS, 5}, {SCREEN_HIGH_SCORES, 6}};
    for (const Case& c : cases) {
        open_page(c.page);
        tap(SDLK_UP);
        EXPECT_EQ(menuCursor, c.last) << "page " << c.page;
        tap(SDLK_DOWN);
        EXPECT_EQ(menuCursor, 0) << "page " << c.page;
        EXPECT_EQ(screenState, c.page);
    }
}

TEST_F(Menus, HighScoreRowsSkipTheBlankLineBeforeBack)
{
    open_page(SCREEN_HIGH_SCORES);
    std::vector<int32_t> down, up;
    for (int i = 0; i < 6; i++) {
        tap(SDLK_DOWN);
        down.push_back(menuCursor);
    }
    for (int i = 0; i < 6; i++) {
        tap(SDLK_UP);
        up.push_back(menuCursor);
    }
    EXPECT_EQ(down, (std::vector<int32_t>{1, 2, 3, 4, 6, 0}));
    EXPECT_EQ(up, (std::vector<int32_t>{6, 4, 3, 2, 1, 0}));
}

TEST_F(Menus, HeldControlMovesOnceUntilReleased)
{
    hold(SDLK_DOWN, 20);
    EXPECT_EQ(menuCursor, 1);
    // Still held in another control: the latch stays set.
    set_key(SDLK_LEFT, true);
    menu_frame();
    set_key(SDLK_LEFT, false);
    set_key(SDLK_DOWN, true);
    menu_frame();
    EXPECT_EQ(menuCursor, 1);
    release_all_keys();
    menu_frame();
    hold(SDLK_DOWN, 3);
    EXPECT_EQ(menuCursor, 2);
}

TEST_F(Menus, SelectHeldIntoANewPageDoesNotActThere)
{
    menuCursor = 5;   // "Credits"
    hold(SDLK_x, 30);
    EXPECT_EQ(screenState, SCREEN_CREDITS);
    EXPECT_EQ(menuPage, SCREEN_CREDITS);
    set_key(SDLK_x, true);
    menu_frame();
    EXPECT_EQ(screenState, SCREEN_CREDITS);
    release_all_keys();
    menu_frame();
    tap(SDLK_x);
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(menuCursor, 0);
}

TEST_F(Menus, MainMenuItemsOpenTheirPages)
{
    struct Case {
        int32_t item;
        int32_t page;
    };
    const Case cases[] = {{0, SCREEN_START_MENU}, {1, SCREEN_OPTIONS},     {2, SCREEN_CONTROLS},
                          {3, SCREEN_HIGH_SCORES}, {5, SCREEN_CREDITS}, {6, SCREEN_HOW_TO_PLAY}};
    for (const Case& c : cases) {
        open_page(SCREEN_MAIN_MENU);
        menuCursor = c.item;
        scoreTableIndex = 4;
        tap(SDLK_x);
        EXPECT_EQ(screenState, c.page) << "item " << c.item;
        EXPECT_EQ(menuPage, c.page) << "item " << c.item;
        EXPECT_EQ(menuCursor, 0);
        if (c.page == SCREEN_HIGH_SCORES) {
            EXPECT_EQ(scoreTableIndex, 0);
        }
        // Every page other than the start menu and options is left with Select.
        if (c.page != SCREEN_START_MENU && c.page != SCREEN_OPTIONS && c.page != SCREEN_HIGH_SCORES) {
            tap(SDLK_x);
            EXPECT_EQ(screenState, SCREEN_MAIN_MENU) << "item " << c.item;
        }
    }
}

TEST_F(Menus, ExitEndsTheLoop)
{
    menuCursor = 7;
    tap(SDLK_x);
    EXPECT_EQ(quitRequested, 1);
}

TEST_F(Menus, ReplaySlotStaysWithinZeroToNine)
{
    menuCursor = 4;
    for (int i = 0; i < 12; i++)
        tap(SDLK_RIGHT);
    EXPECT_EQ(replaySlot, 9);
    hold(SDLK_LEFT, 30);   // once per press
    EXPECT_EQ(replaySlot, 8);
    for (int i = 0; i < 12; i++)
        tap(SDLK_LEFT);
    EXPECT_EQ(replaySlot, 0);
    // Left and Right do nothing on other items.
    menuCursor = 3;
    tap(SDLK_RIGHT);
    EXPECT_EQ(replaySlot, 0);
}

TEST_F(Menus, RecordSlotCountsDownWhileLeftIsHeldAndUpOncePerRight)
{
    open_page(SCREEN_OPTIONS);
    menuCursor = 3;
    gameRecord.recordSlot = 2;
    hold(SDLK_RIGHT, 10);
    EXPECT_EQ(gameRecord.recordSlot, 3);
    menu_frame();
    hold(SDLK_RIGHT, 10);
    EXPECT_EQ(gameRecord.recordSlot, 4);
    menu_frame();
    set_key(SDLK_LEFT, true);
    menu_frame();
    EXPECT_EQ(gameRecord.recordSlot, 3);
    menu_frame();
    EXPECT_EQ(gameRecord.recordSlot, 2);
    for (int i = 0; i < 10; i++)
        menu_frame();
    EXPECT_EQ(gameRecord.recordSlot, 0);
    release_all_keys();
    gameRecord.recordSlot = 9;
    menu_frame();
    tap(SDLK_RIGHT);
    EXPECT_EQ(gameRecord.recordSlot, 9);
}

TEST_F(Menus, VolumesFollowAHeldControlWithinZeroTo128)
{
    open_page(SCREEN_OPTIONS);
    gameRecord.sfxVolume = 120;
    gameRecord.musicVolume = 5;
    menuCursor = 1;
    hold(SDLK_RIGHT, 6);
    EXPECT_EQ(gameRecord.sfxVolume, 126);
    hold(SDLK_RIGHT, 20);
    EXPECT_EQ(gameRecord.sfxVolume, 128);
    menuCursor = 2;
    hold(SDLK_LEFT, 3);
    EXPECT_EQ(gameRecord.musicVolume, 2);
    hold(SDLK_LEFT, 20);
    EXPECT_EQ(gameRecord.musicVolume, 0);
    EXPECT_EQ(gameRecord.sfxVolume, 128);
}

TEST_F(Menus, SkillFollowsLeftAndRight)
{
    open_page(SCREEN_OPTIONS);
    gameRecord.skill = SKILL_EASY;
    tap(SDLK_RIGHT);
    EXPECT_EQ(gameRecord.skill, SKILL_HARD);
    tap(SDLK_LEFT);
    EXPECT_EQ(gameRecord.skill, SKILL_EASY);
}

TEST_F(Menus, OptionsLeadToNameEntryAndBack)
{
    open_page(SCREEN_OPTIONS);
    menuCursor = 4;
    tap(SDLK_x);
    EXPECT_EQ(screenState, SCREEN_NAME_ENTRY);
    EXPECT_EQ(menuPage, SCREEN_NAME_ENTRY);
    open_page(SCREEN_OPTIONS);
    menuCursor = 5;
    tap(SDLK_x);
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
}

TEST_F(Menus, HighScorePageSwitchesTablesWithinRange)
{
    open_page(SCREEN_HIGH_SCORES);
    for (int i = 0; i < 8; i++)
        tap(SDLK_RIGHT);
    EXPECT_EQ(scoreTableIndex, 5);
    for (int i = 0; i < 8; i++)
        tap(SDLK_LEFT);
    EXPECT_EQ(scoreTableIndex, 0);
    tap(SDLK_SPACE);
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
}

TEST_F(Menus, MissingReplayLeavesThePageAsItIs)
{
    menuCursor = 4;
    replaySlot = 7;
    tap(SDLK_x);
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    open_page(SCREEN_HIGH_SCORES);
    menuCursor = 2;
    tap(SDLK_x);
    EXPECT_EQ(screenState, SCREEN_HIGH_SCORES);
}

}  // namespace
