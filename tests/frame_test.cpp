// The main loop's pacing and quit handling, and the title's hand-over to the main menu.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "shell/main_loop.h"

TEST_F(GameTest, TitleLastsFor125FramesThenTheMenuBackdrop)
{
    EXPECT_EQ(world.screen.screenState, SCREEN_TITLE);
    EXPECT_EQ(world.playfield.backgroundMode, 0);
    run_frames(125);
    EXPECT_EQ(world.screen.screenState, SCREEN_TITLE);
    run_frames(1);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.playfield.backgroundMode, 1);
    EXPECT_EQ(world.screen.menuPage, 9);
}

TEST_F(GameTest, FrameWaitIsPacedFromThePreviousFrameStart)
{
    // On time: the wait ends when 25 ms have passed since the previous frame began, never earlier.
    // A busy machine may wake us late, never early: the lateness is judged by the middle wait of
    // five, so one stall of a loaded machine is not taken for a fault.
    std::vector<uint32_t> waits;
    for (int i = 0; i < 5; i++) {
        lastFrameTick = ticks_ms();
        wait_for_frame_time();
        waits.push_back(ticks_ms() - lastFrameTick);
        EXPECT_GE(waits.back(), 25u);
    }
    std::sort(waits.begin(), waits.end());
    EXPECT_LE(waits[2], 40u);
    // Late: a frame that took 40 ms is followed at once; nothing is caught up. The quickest of three
    // tries, for the same reason.
    uint32_t quickest = UINT32_MAX;
    for (int i = 0; i < 3; i++) {
        lastFrameTick = ticks_ms() - 40;
        const uint32_t before = ticks_ms();
        wait_for_frame_time();
        quickest = std::min(quickest, ticks_ms() - before);
    }
    EXPECT_LE(quickest, 5u);
}

TEST_F(GameTest, QuitRequestEndsTheLoopWithoutAnotherFrame)
{
    Event quit;
    quit.kind = EVENT_QUIT;
    ASSERT_TRUE(push_event(quit));
    int before = world.screen.titleFrameCount;
    main_loop();
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(world.screen.titleFrameCount, before);
}

TEST_F(GameTest, QuitQueuedBehindOtherEventsIsSeenOneEventPerFrame)
{
    Event other;
    other.kind = EVENT_OTHER;
    Event quit;
    quit.kind = EVENT_QUIT;
    ASSERT_TRUE(push_event(other));
    ASSERT_TRUE(push_event(other));
    ASSERT_TRUE(push_event(quit));
    int before = world.screen.titleFrameCount;
    main_loop();
    EXPECT_EQ(world.screen.titleFrameCount, before + 2);
}

TEST_F(GameTest, TitleFramesShowTheTitlePictureDoubled)
{
    // The start-up already leaves the title on the screen, shown before the first frame; the
    // first frame draws it again.
    for (int frames : {0, 1}) {
        run_frames(frames);
        ASSERT_FALSE(picture_empty(world.playfield.backgroundSource));
        int mismatches = 0;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                const uint16_t shown = picture_row(screen, y)[x];
                const uint16_t picture = picture_row(world.playfield.backgroundSource, y / 2)[x / 2];
                mismatches += shown != picture;
            }
        }
        // Only the title's particles may differ from the picture (none fall in the first frame).
        EXPECT_EQ(mismatches, 0) << "after " << frames << " frames";
    }
}
