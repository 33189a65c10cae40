// No heap allocation in a frame of play or of a menu page, once the texts and pictures have been met.
#include <cstdio>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "alloc_count.h"
#include "fixture.h"
#include "pilot.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "platform/clock.h"
#include "game/new_game.h"
#include "menu/name_entry.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

struct Watched {
    int32_t state, page, paused;
};

struct FrameAllocs {
    Watched before, after;
    long allocs;
    bool opensReplay;   // the first frame of a playback opens its file
    bool playback;
};

Watched watched_now()
{
    return {world.screen.screenState, world.screen.menuPage, world.screen.paused};
}

std::vector<FrameAllocs>* logged = nullptr;
Watched beforeFrame;
bool opensReplay = false;

void count_from_here()
{
    beforeFrame = watched_now();
    opensReplay = world.gameRecord.playMode == PLAY_MODE_PLAYBACK && !replay_playback_open(world);
    alloc_count_start();
}

void count_to_here()
{
    const long n = alloc_count_stop();
    if (logged != nullptr)
        logged->push_back({beforeFrame, watched_now(), n, opensReplay, world.gameRecord.playMode == PLAY_MODE_PLAYBACK});
}

// A key typed on the name page, taken between two frames as the main loop takes it.
void press_on_name_page(Key key, char text)
{
    FrameInput input = sample_frame_input(ticks_ms());
    add_key_press(input, KeyPress{key, text, false});
    run_watched_frame(input);
}

// A walk through the menu pages, then a whole live game with its pauses, its losses, the screen
// after it and the way back to the menus: every screen a player meets.
void one_session(uint32_t seed)
{
    for (Key k : {KEY_DOWN, KEY_X})   // options
        tap(k);
    for (Key k : {KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_X})   // name entry
        tap(k);
    // The box moves; the name is cleared and typed afresh, the same in every session; Enter gives it.
    for (Key k : {KEY_RIGHT, KEY_DOWN, KEY_DOWN})
        tap(k);
    for (int i = 0; i < 8; i++)
        press_on_name_page(KEY_BACKSPACE, 0);
    for (char c : std::string("Ann-2"))
        press_on_name_page(static_cast<Key>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c), c);
    press_on_name_page(KEY_RETURN, 0);
    tap(KEY_UP);   // from options, through "Back" wrapping round, to the main menu
    tap(KEY_X);
    for (int page : {2, 3, 5, 6}) {   // controls, high scores, credits, how to play
        for (int i = 0; i < page; i++)
            tap(KEY_DOWN);
        tap(KEY_X);
        for (int i = 0; i < 20; i++)
            run_watched_frame();
        tap(KEY_SPACE);
        tap(KEY_X);
        release_all_keys();
        world.screen.screenState = SCREEN_MAIN_MENU;
        world.screen.menuPage = SCREEN_MAIN_MENU;
        world.screen.menuCursor = 0;
    }
    tap(KEY_X);   // the start-game page
    for (int i = 0; i < 20; i++)
        run_watched_frame();

    world.gameRecord.bombEnabled = 1;
    world.gameRecord.bombCount = 99;
    start_seeded_live_game(seed, GAME_MODE_ARCADE, SKILL_EASY);
    Pilot pilot{std::mt19937(seed)};
    pilot.careful = true;
    pilot.maxFrames = 900;
    Outcome o;
    pilot.play(o, 8);
    for (int i = 0; i < 40; i++)
        run_watched_frame();
    if (world.screen.screenState == SCREEN_NAME_ENTRY) {   // the name for the table, as it stands
        press_on_name_page(KEY_RETURN, 0);
        for (int i = 0; i < 20; i++)
            run_watched_frame();
    }
    tap(world.screen.screenState == SCREEN_HIGH_SCORES ? KEY_SPACE : KEY_X);
    for (int i = 0; i < 20; i++)
        run_watched_frame();

    // The game played back, with the replay's overlay over it, to its game-over screen.
    write_file("kept", read_file(replay_slot_name(world.gameRecord.recordSlot)));
    release_all_keys();
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    present_frame(screen);
    ASSERT_EQ(start_replay(world, "kept"), 1);
    draw_screen();
    while (in_game() && world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
        run_watched_frame();
    for (int i = 0; i < 20; i++)
        run_watched_frame();
    tap(KEY_X);
    release_all_keys();
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.menuCursor = 0;
}

class FrameAllocations : public GameTest {
protected:
    void TearDown() override
    {
        before_each_frame = nullptr;
        after_each_frame = nullptr;
        logged = nullptr;
        GameTest::TearDown();
    }
};

}  // namespace

TEST_F(FrameAllocations, NoneInFramesThatStayOnTheirScreen)
{
    if (!alloc_counting_available())
        GTEST_SKIP() << "built without the allocation counter";
    game_random_seed(world.random, 77);
    effect_random_seed(world.random, 7, 77, 777);
    world.gameRecord.recordSlot = 2;
    before_each_frame = count_from_here;
    after_each_frame = count_to_here;
    // The title, then the same session three times over. The first meets every text and picture;
    // the second shows the name typed and the game entered in the high scores by the first; the
    // third has nothing new to show (the game, recorded from the same seed, unfolds the same way).
    std::vector<FrameAllocs> first, second, third;
    logged = &first;
    for (int i = 0; i < 126; i++)
        run_watched_frame();
    one_session(21);
    logged = &second;
    one_session(21);
    logged = &third;
    one_session(21);

    long firstAllocs = 0;
    for (const FrameAllocs& f : first)
        firstAllocs += f.allocs;
    EXPECT_GT(firstAllocs, 0) << "the counter counts nothing: the test would pass whatever the game did";

    int steady = 0, playing = 0, pausedFrames = 0, menus = 0, lost = 0, replayed = 0;
    std::string offenders;
    for (size_t i = 0; i < third.size(); i++) {
        const FrameAllocs& f = third[i];
        if (f.before.state != f.after.state || f.before.page != f.after.page)
            continue;   // another screen: pictures are loaded, games start and end
        if (f.opensReplay)
            continue;   // a live game opens its recording in the menu frame that starts it
        steady++;
        playing += f.before.state == SCREEN_PLAYING && f.before.paused == 0;
        pausedFrames += f.before.paused == 1;
        menus += is_menu_screen(f.before.state) ? 1 : 0;
        lost += f.before.state == SCREEN_SHIP_LOST;
        replayed += f.before.state == SCREEN_PLAYING && f.playback;
        if (f.allocs != 0 && offenders.size() < 400)
            offenders += " frame " + std::to_string(i) + " (state " + std::to_string(f.before.state) + ", paused " +
                         std::to_string(f.before.paused) + "): " + std::to_string(f.allocs) + ";";
    }
    EXPECT_TRUE(offenders.empty()) << "heap allocations in frames that stayed on their screen:" << offenders;
    // The session went through what it claims to.
    EXPECT_GT(playing, 300);
    EXPECT_GT(pausedFrames, 10);
    EXPECT_GT(menus, 100);
    EXPECT_GT(lost, 50);
    EXPECT_GT(replayed, 300);
    std::printf("%d frames that stayed on their screen: %d of play (%d of them played back), %d paused, "
                "%d on menu pages, %d after a loss\n",
                steady, playing, replayed, pausedFrames, menus, lost);
}
