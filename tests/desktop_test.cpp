// The desktop's keys and events: Escape and Space pause on a press, the focus pauses live play, and
// none of it, nor a switch of the display, reaches a recording.
#include <cstdint>
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "audio/audio.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "game/new_game.h"
#include "menu/pause_menu.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/window_events.h"
#include "terrain/generate.h"
#include "terrain/terrain.h"

namespace {

class Desktop : public GameTest {
protected:
    // Passes the title frames, starts a game in the given mode seeded with the current millisecond
    // clock, and draws once, as the menus would. ASSERT_EQ in a helper returns only from the
    // helper, so a test calling it goes on even when play did not start.
    void begin_game(int32_t mode)
    {
        skip_to_main_menu();
        start_new_game(world, mode, ticks_ms());
        draw_screen();
        ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    }
    // The ship bounces harmlessly on the bottom edge inside the empty start band.
    static void make_safe()
    {
        // Clearing the start band and stopping sideways motion keeps the ship in open space, so
        // the frames the pause tests run cannot lose it.
        clear_start_band(current_section(world));
        // The position carries 16 fractional bits, as the other positions shifted by 16 here do,
        // so this is 80 whole units.
        world.ship.x = 80 << 16;
        world.ship.vx = 0;
    }
};

// Sets only the kind, the key and the Alt flag: enough for handle_window_event to treat it as a
// key press.
Event key_down(Key key, bool alt)
{
    Event e;
    e.kind = EVENT_KEY_DOWN;
    e.key = key;
    e.alt = alt;
    return e;
}

// Pressed while the thrust is held, the key pauses, and the held thrust chooses nothing; a fresh
// press resumes, and the same key still held does not pause again.
void pause_key_acts_on_a_press(Key key)
{
    // Nothing held and two frames run, so the key pressed below is seen as a new press and not one
    // held from earlier.
    release_all_keys();
    run_frames(2);
    // Thrust and the pause key go down in the same frame: the pause must take the press, and the
    // held X must not pick an entry of the pause menu.
    set_key(KEY_X, true);
    set_key(key, true);
    run_frames(1);
    ASSERT_EQ(world.screen.paused, 1);
    run_frames(5);
    EXPECT_EQ(world.screen.paused, 1) << "a held key neither resumes nor chooses";
    // Letting go of everything does not resume: only a new press does.
    release_all_keys();
    run_frames(1);
    EXPECT_EQ(world.screen.paused, 1);
    set_key(key, true);
    run_frames(1);
    EXPECT_EQ(world.screen.paused, 0);
    run_frames(5);
    EXPECT_EQ(world.screen.paused, 0);
    // A frame with nothing held comes between, so the next press is a new edge and not the same
    // key still held.
    release_all_keys();
    run_frames(1);
    set_key(key, true);
    run_frames(1);
    EXPECT_EQ(world.screen.paused, 1) << "pressed again, it pauses again";
}

TEST_F(Desktop, EscapePausesAndResumesOnAPressOnly)
{
    begin_game(GAME_MODE_ARCADE);
    make_safe();
    pause_key_acts_on_a_press(KEY_ESCAPE);
}

TEST_F(Desktop, SpacePausesAndResumesOnAPressOnly)
{
    begin_game(GAME_MODE_ARCADE);
    make_safe();
    pause_key_acts_on_a_press(KEY_SPACE);
}

// Plays on until the game is over, steering into the right-hand side after a while.
void play_to_the_end()
{
    // The 20000-frame cap ends the loop if the game never finishes. Thrust is held on two frames
    // of every three (off when frame % 3 is 0), and right is held from frame 301 on.
    long frame = 0;
    while ((world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && frame < 20000) {
        set_key(KEY_X, frame % 3 != 0);
        set_key(KEY_RIGHT, frame > 300);
        run_frame();
        frame++;
    }
    // Later steps start with no key held.
    release_all_keys();
}

TEST_F(Desktop, EscapeLeavesAReplayAndTheGameOverScreen)
{
    begin_game(GAME_MODE_ARCADE);
    play_to_the_end();
    // The finished game has written replay0; file_size gives -1 when it is missing.
    ASSERT_NE(file_size("replay0"), -1);

    // Record mode and the main menu, the state from which the menus start a replay; start_replay
    // gives 1 once it has begun.
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.screen.screenState = SCREEN_MAIN_MENU;
    ASSERT_EQ(start_replay(world, "replay0"), 1);
    run_frames(10);
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    // Escape during a replay goes back to the main menu, puts the play mode back to recording and
    // closes the playback file.
    set_key(KEY_ESCAPE, true);
    run_frames(1);
    release_all_keys();
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    EXPECT_FALSE(replay_playback_open(world));

    // The game-over screen is set directly, its input latch cleared and a frame run with no key
    // held, so the Escape below arrives as a new press on that screen.
    world.screen.screenState = SCREEN_GAME_OVER;
    world.screen.inputLatch = 0;
    run_frames(1);
    set_key(KEY_ESCAPE, true);
    run_frames(1);
    release_all_keys();
    EXPECT_EQ(world.screen.screenState, SCREEN_START_MENU);
}

TEST_F(Desktop, LostFocusPausesLivePlayOnly)
{
    struct Case {
        const char* name;
        int32_t state;
        int32_t playMode;
        int32_t paused;
    };
    // Only the two live rows, recording while playing or while the ship is lost, expect a pause; a
    // replay and every menu stay unpaused.
    const Case cases[] = {
        {"live play", SCREEN_PLAYING, PLAY_MODE_RECORD, 1},
        {"the ship lost in live play", SCREEN_SHIP_LOST, PLAY_MODE_RECORD, 1},
        {"a replay", SCREEN_PLAYING, PLAY_MODE_PLAYBACK, 0},
        {"the game-over screen", SCREEN_GAME_OVER, PLAY_MODE_RECORD, 0},
        {"the main menu", SCREEN_MAIN_MENU, PLAY_MODE_RECORD, 0},
        {"the options", SCREEN_OPTIONS, PLAY_MODE_RECORD, 0},
        {"the title", SCREEN_TITLE, PLAY_MODE_RECORD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts unpaused with the latch clear and the cursor at 2, so a move of the
        // cursor to 0 shows.
        set_paused(world, 0);
        world.menus.pauseInputLatch = 0;
        world.screen.screenState = c.state;
        world.gameRecord.playMode = c.playMode;
        world.screen.menuCursor = 2;
        pause_for_lost_focus(world);
        EXPECT_EQ(world.screen.paused, c.paused);
        if (c.paused == 1) {
            EXPECT_EQ(world.screen.menuCursor, 0) << "the pause menu opens on Resume";
            EXPECT_EQ(world.menus.pauseInputLatch, 1) << "keys held as the focus went choose nothing";
        }
    }
}

TEST_F(Desktop, WindowEventsLeaveTheGameAlone)
{
    // The desktop size is fixed, since the scale a resized window is given depends on it.
    desktopWidth = 1920;
    desktopHeight = 1080;
    begin_game(GAME_MODE_ARCADE);
    run_frames(3);
    Event focus_gone;
    focus_gone.kind = EVENT_FOCUS;
    focus_gone.gained = false;
    focus_gone.input = true;   // already back by the time it is read: no pause
    Event resized;
    resized.kind = EVENT_RESIZE;
    resized.width = 1000;
    resized.height = 800;
    Event exposed;
    exposed.kind = EVENT_EXPOSE;
    const Event events[] = {key_down(KEY_RETURN, true), resized, exposed, key_down(KEY_F11, false),
                            focus_gone, key_down(KEY_KP_ENTER, true), key_down(KEY_RETURN, false)};
    // The fullscreen flag after each event in turn: F11 sets it to 1, the focus event keeps it,
    // Alt with keypad Enter returns it to 0, and plain Return leaves it at 0.
    const int32_t fullscreen_after[] = {0, 0, 0, 1, 1, 0, 0};

    // One value is drawn and the seed set again, so next is what the game's generator gives if
    // nothing draws from it; the check at the end shows no event used a game random number.
    game_random_seed(world.random, 1234);
    const uint32_t next = game_random_next(world.random);
    game_random_seed(world.random, 1234);
    // A byte copy of the record, compared byte for byte after the events.
    const GameRecord before = world.gameRecord;
    const int32_t state = world.screen.screenState;
    for (size_t i = 0; i < sizeof events / sizeof events[0]; i++) {
        // Each event gets a fresh FrameInput, and whatever it gathers is dropped.
        FrameInput taken;
        handle_window_event(events[i], taken);
        EXPECT_EQ(displayChoice.fullscreen, fullscreen_after[i]) << "event " << i;
    }
    EXPECT_EQ(displayChoice.scale, 3) << "the resized window's size";
    EXPECT_EQ(world.screen.paused, 0);
    EXPECT_EQ(world.screen.screenState, state);
    EXPECT_EQ(std::memcmp(&before, &world.gameRecord, sizeof before), 0);
    EXPECT_EQ(game_random_next(world.random), next);
}

// Frames of play, counted as the recorder sees them.
long played = 0;

void play_frame()
{
    // Counted from the state the frame starts in: frames while paused or while the ship is lost
    // add nothing.
    if (world.screen.screenState == SCREEN_PLAYING && world.screen.paused == 0)
        played++;
    run_frame();
}

TEST_F(Desktop, AGameRecordedAcrossPausesAndSwitchesReplaysToItsEnd)
{
    desktopWidth = 1920;
    desktopHeight = 1080;
    presentToDisplay = 1;   // the picture really goes through the presenter on every switch
    begin_game(GAME_MODE_ARCADE);
    // Reset, since the count outlives a single test.
    played = 0;
    long frame = 0;
    while ((world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && frame < 20000) {
        frame++;
        set_key(KEY_X, frame % 3 != 0);
        set_key(KEY_LEFT, frame % 4 == 0);
        set_key(KEY_RIGHT, frame % 5 == 0 || frame > 1500);
        // Every 97th frame the display is switched between frames, through the same path a real
        // F11 press takes.
        if (frame % 97 == 0)
        {
            FrameInput taken;
            handle_window_event(key_down(KEY_F11, false), taken);
        }
        if (frame % 61 == 0 && world.screen.screenState == SCREEN_PLAYING) {
            // Escape, Space or a lost focus, with the keys of play still held when it pauses.
            const int how = static_cast<int>(frame / 61 % 3);
            if (how == 2) {
                pause_for_lost_focus(world);
            } else {
                set_key(how == 0 ? KEY_ESCAPE : KEY_SPACE, true);
                play_frame();
            }
            ASSERT_EQ(world.screen.paused, 1);
            // Seven paused frames with the steering keys still held, then a frame with nothing
            // held, so the resume key is a new press.
            for (int i = 0; i < 7; i++)
                play_frame();
            release_all_keys();
            play_frame();
            if (how == 2) {
                // The pause opened by a lost focus has its cursor on Resume, so thrust chooses it.
                set_key(KEY_X, true);   // "Resume"
            } else {
                set_key(how == 0 ? KEY_SPACE : KEY_ESCAPE, true);   // either closes it
            }
            play_frame();
            release_all_keys();
            ASSERT_EQ(world.screen.paused, 0);
            // The frames run by the pause stand in for this turn's ordinary frame.
            continue;
        }
        play_frame();
    }
    release_all_keys();
    ASSERT_TRUE(world.screen.screenState == SCREEN_GAME_OVER || world.screen.screenState == SCREEN_NAME_ENTRY);
    // Kept to compare with the end of the replay.
    const int32_t score = world.gameRecord.score, height = world.gameRecord.height;

    // Only steering went into the file: thrust, turns, the fast turn.
    const std::string recording = read_file("replay0");
    // After the header the file holds (count, control byte) pairs, and a zero count ends the list.
    // Each count is the number of frames its byte held, so the counts add up to the frames played.
    long recorded = 0;
    for (size_t at = REPLAY_HEADER_BYTES; at + 1 < recording.size() && recording[at] != 0; at += 2) {
        recorded += static_cast<uint8_t>(recording[at]);
        // A bit outside 0x71 would mean something other than steering reached the file.
        EXPECT_EQ(static_cast<uint8_t>(recording[at + 1]) & ~0x71, 0);
    }
    // Pauses, the frames spent paused and the display switches add nothing to the recording.
    EXPECT_EQ(recorded, played);

    // As the menus start it: the starting frame is drawn like the live game's first.
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.screen.screenState = SCREEN_MAIN_MENU;
    ASSERT_EQ(start_replay(world, "replay0"), 1);
    draw_screen();
    long replayed = 0;
    // Counts only frames that start in PLAYING, matching how played counted, until the playback
    // ends or the game leaves play.
    while (world.gameRecord.playMode == PLAY_MODE_PLAYBACK && (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST)) {
        replayed += world.screen.screenState == SCREEN_PLAYING;
        run_frame();
    }
    // The same score and height show the replay takes the game along the same path to its end.
    EXPECT_EQ(world.gameRecord.score, score);
    EXPECT_EQ(world.gameRecord.height, height);
    EXPECT_EQ(replayed, recorded);
}

}  // namespace
