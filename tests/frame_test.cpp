// The main loop's pacing and quit handling, and the title's hand-over to the main menu.
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "shell/frame.h"

TEST_F(GameTest, TitleLastsFor125FramesThenTheMenuBackdrop)
{
    EXPECT_EQ(screenState, SCREEN_TITLE);
    EXPECT_EQ(background_mode, 0);
    run_frames(125);
    EXPECT_EQ(screenState, SCREEN_TITLE);
    run_frames(1);
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(background_mode, 1);
    EXPECT_EQ(menuPage, 9);
}

TEST_F(GameTest, FrameWaitIsPacedFromThePreviousFrameStart)
{
    // On time: the wait ends when 25 ms have passed since the previous frame began, never earlier.
    for (int i = 0; i < 5; i++) {
        lastFrameTick = ticks_ms();
        wait_for_frame_time();
        uint32_t waited = ticks_ms() - lastFrameTick;
        EXPECT_GE(waited, 25u);
        EXPECT_LE(waited, 40u);   // a busy machine may wake us late, never early
    }
    // Late: a frame that took 40 ms is followed at once; nothing is caught up.
    lastFrameTick = ticks_ms() - 40;
    uint32_t before = ticks_ms();
    wait_for_frame_time();
    EXPECT_LE(ticks_ms() - before, 5u);
}

TEST_F(GameTest, QuitRequestEndsTheLoopWithoutAnotherFrame)
{
    Event quit;
    quit.kind = EVENT_QUIT;
    ASSERT_TRUE(push_event(quit));
    int before = titleFrameCount;
    main_loop();
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(titleFrameCount, before);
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
    int before = titleFrameCount;
    main_loop();
    EXPECT_EQ(titleFrameCount, before + 2);
}

TEST_F(GameTest, TitleFramesShowTheTitlePictureDoubled)
{
    // The start-up already leaves the title on the screen, shown before the first frame; the
    // first frame draws it again.
    for (int frames : {0, 1}) {
        run_frames(frames);
        ASSERT_FALSE(picture_empty(background_source));
        int mismatches = 0;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                const uint16_t shown = picture_row(screen, y)[x];
                const uint16_t picture = picture_row(background_source, y / 2)[x / 2];
                mismatches += shown != picture;
            }
        }
        // Only the title's particles may differ from the picture (none fall in the first frame).
        EXPECT_EQ(mismatches, 0) << "after " << frames << " frames";
    }
}
