// Whole games: played live through the keys, recorded, and replayed to the same end.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "fx/particles.h"
#include "game/new_game.h"
#include "game/record.h"
#include "record/replay.h"
#include "render/surface.h"
#include "shell/frame.h"
#include "shell/screen_state.h"

namespace {

struct Outcome {
    int32_t score = 0;
    int32_t height = 0;
    long frames = 0;       // frames of play (each one recorded or replayed)
    int pauses = 0;
    int32_t endState = 0;
};

bool in_game()
{
    return screenState == SCREEN_PLAYING || screenState == SCREEN_SHIP_LOST;
}

// One run_frame, counting it when it is a frame of play.
void frame(Outcome& o)
{
    if (screenState == SCREEN_PLAYING && paused == 0)
        o.frames++;
    run_frame();
}

void tap(SDLKey key)
{
    set_key(key, true);
    run_frame();
    set_key(key, false);
    run_frame();
}

// The main menu's first item leads to the start-game page, whose items are the three modes.
void start_game_through_menus(int32_t mode)
{
    release_all_keys();
    screenState = SCREEN_MAIN_MENU;
    menuPage = SCREEN_MAIN_MENU;
    menuCursor = 0;
    inputLatch = 1;
    run_frame();
    tap(SDLK_x);
    ASSERT_EQ(screenState, SCREEN_START_MENU);
    for (int i = 1; i < mode; i++)
        tap(SDLK_DOWN);
    set_key(SDLK_x, true);
    run_frame();
    set_key(SDLK_x, false);
    ASSERT_EQ(screenState, SCREEN_PLAYING);
    ASSERT_EQ(gameRecord.gameMode, mode);
}

// A pilot that mostly climbs, aiming at a heading that changes now and then, with random
// holds of the other keys; it sometimes pauses, and after a while heads for the right-hand
// side so that every game ends.
struct Pilot {
    std::mt19937 rng;
    int hold = 0;
    int target = 768;
    bool thrust = true;
    bool fine = false;
    bool bomb = false;
    int maxFrames = 2500;
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    void choose()
    {
        target = (768 + pick(301) - 150) & 1023;
        thrust = pick(100) < 80;
        fine = pick(100) < 30;
        bomb = pick(100) < 3;
        hold = 1 + pick(30);
    }
    void steer_to(int heading)
    {
        int d = ((heading - ship.angle + 512) & 1023) - 512;
        set_key(SDLK_RIGHT, d > 8);
        set_key(SDLK_LEFT, d < -8);
    }
    void keys()
    {
        if (--hold <= 0)
            choose();
        release_all_keys();
        set_key(SDLK_x, thrust);
        set_key(SDLK_z, fine);
        set_key(SDLK_c, bomb);
        steer_to(target);
    }
    void pause_and_resume(Outcome& o)
    {
        release_all_keys();
        set_key(SDLK_SPACE, true);
        frame(o);   // the frame that pauses still flies the ship
        set_key(SDLK_SPACE, false);
        if (paused != 1)
            return;
        o.pauses++;
        int wait = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < wait; i++)
            frame(o);
        // Resume is the highlighted item; the pause menu wants a frame with nothing held first.
        frame(o);
        set_key(SDLK_x, true);
        frame(o);
        set_key(SDLK_x, false);
        ASSERT_EQ(paused, 0);
    }
    void play(Outcome& o, int pauseChance)
    {
        long played = 0;
        while (in_game() && played < 200000) {
            played++;
            if (screenState == SCREEN_PLAYING && pauseChance > 0 &&
                static_cast<int>(rng() % 1000) < pauseChance) {
                pause_and_resume(o);
                continue;
            }
            if (o.frames > maxFrames) {
                release_all_keys();
                set_key(SDLK_x, true);
                steer_to(0);   // face right and fly into the side
            } else {
                keys();
            }
            frame(o);
        }
        release_all_keys();
        o.score = gameRecord.score;
        o.height = gameRecord.height;
        o.endState = screenState;
    }
};

Outcome replay(const std::string& path)
{
    Outcome o;
    release_all_keys();
    screenState = SCREEN_MAIN_MENU;
    menuPage = SCREEN_MAIN_MENU;
    SDL_Flip(screen);
    EXPECT_EQ(start_replay(path), 1);
    draw_screen();
    while (in_game() && gameRecord.playMode == PLAY_MODE_PLAYBACK && o.frames < 200000)
        frame(o);
    o.score = gameRecord.score;
    o.height = gameRecord.height;
    o.endState = screenState;
    return o;
}

std::string kept_copy(int n)
{
    std::string name = "kept" + std::to_string(n);
    write_file(name, read_file(replay_slot_name(gameRecord.recordSlot)));
    return name;
}

class SoakTest : public GameTest {};

TEST_F(SoakTest, RandomGamesInEveryModeAndSkillReplayExactly)
{
    skip_to_main_menu();
    auto begin = std::chrono::steady_clock::now();
    const int games = 30;
    int deaths_by_side = 0, pauses = 0;
    for (int g = 0; g < games; g++) {
        SCOPED_TRACE("game " + std::to_string(g));
        const int32_t mode = 1 + g % 3;
        gameRecord.skill = (g / 3) % 2;
        gameRecord.bombEnabled = g % 4 == 0 ? 1 : 0;
        gameRecord.bombCount = g % 4 == 0 ? 5 : 0;
        gameRecord.recordSlot = g % 10;
        Pilot pilot{std::mt19937(1234u + static_cast<unsigned>(g))};
        pilot.maxFrames = 300 + static_cast<int>(pilot.rng() % 1500);
        start_game_through_menus(mode);
        if (HasFatalFailure())
            return;
        Outcome live;
        pilot.play(live, g % 2 == 1 ? 4 : 0);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(screenState == SCREEN_GAME_OVER || screenState == SCREEN_HIGH_SCORES) << screenState;
        EXPECT_LE(gameRecord.lives, 0);
        if (live.frames > pilot.maxFrames)
            deaths_by_side++;
        pauses += live.pauses;
        std::string file = kept_copy(g);
        // The header holds the end of the game.
        ReplayHeader h{};
        ASSERT_TRUE(replay_load_header(file, h));
        EXPECT_EQ(static_cast<int32_t>(h.score), live.score);
        EXPECT_EQ(h.height, live.height);

        const int32_t skillBefore = gameRecord.skill;
        gameRecord.skill = 1 - skillBefore;   // the replay brings its own skill and puts this one back
        gameRecord.bombEnabled = 0;           // nor do this player's bombs matter to it
        gameRecord.bombCount = 0;
        Outcome again = replay(file);
        if (getenv("SOAK_VERBOSE")) std::printf("game %d mode %d skill %d: score %d height %d frames %ld pauses %d\n", g, mode, skillBefore, live.score, live.height, live.frames, live.pauses);
        EXPECT_EQ(again.score, live.score);
        EXPECT_EQ(again.height, live.height);
        EXPECT_EQ(again.frames, live.frames);
        EXPECT_EQ(again.endState, SCREEN_GAME_OVER);
        EXPECT_EQ(gameRecord.skill, 1 - skillBefore);
        EXPECT_EQ(replay_in, nullptr);
        if (HasFailure())
            return;
        gameRecord.playMode = PLAY_MODE_RECORD;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%d games, %d pauses, %d flown into the side, %.1f s\n", games, pauses, deaths_by_side, seconds);
    EXPECT_GT(pauses, 0);
}

}  // namespace
