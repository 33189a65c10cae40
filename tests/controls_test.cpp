// The frame's control byte from the keys, the pause on Start, and the controls during playback.
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

// A set of held keys, the game-record settings the byte depends on, and the control byte expected
// from them.
struct KeyCase {
    const char* name;
    std::vector<Key> keys;
    int32_t mode;
    int32_t bombEnabled;
    int32_t bombCount;
    uint8_t expected;
};

class ControlsTest : public GameTest {};

TEST_F(ControlsTest, KeysMakeTheControlByte)
{
    // Read from the table: thrust is 0x01, left is 0x10 and right is 0x20. A turn without the fine
    // key adds 0x40, so left becomes 0x50. When both directions are held, right alone counts. A
    // bomb needs bombEnabled to be exactly 1 and at least one bomb left. "everything" is 0x01 |
    // 0x60 | 0x80 = 0xE1.
    const KeyCase cases[] = {
        {"nothing", {}, GAME_MODE_ARCADE, 0, 0, 0x00},
        {"thrust", {KEY_X}, GAME_MODE_ARCADE, 0, 0, 0x01},
        {"right turns fast", {KEY_RIGHT}, GAME_MODE_ARCADE, 0, 0, 0x60},
        {"left turns fast", {KEY_LEFT}, GAME_MODE_ARCADE, 0, 0, 0x50},
        {"fine right", {KEY_RIGHT, KEY_Z}, GAME_MODE_ARCADE, 0, 0, 0x20},
        {"fine left", {KEY_LEFT, KEY_Z}, GAME_MODE_ARCADE, 0, 0, 0x10},
        {"right wins over left", {KEY_LEFT, KEY_RIGHT}, GAME_MODE_CLASSIC, 0, 0, 0x60},
        {"adrenaline always thrusts", {}, GAME_MODE_ADRENALINE, 0, 0, 0x01},
        {"bomb", {KEY_C}, GAME_MODE_ARCADE, 1, 3, 0x80},
        {"bomb disabled", {KEY_C}, GAME_MODE_ARCADE, 0, 3, 0x00},
        {"bomb enabled by 2 is not enabled", {KEY_C}, GAME_MODE_ARCADE, 2, 3, 0x00},
        {"no bombs left", {KEY_C}, GAME_MODE_ARCADE, 1, 0, 0x00},
        {"everything", {KEY_X, KEY_RIGHT, KEY_C}, GAME_MODE_CLASSIC, 1, 1, 0xE1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys from the previous case must not stay held into this one.
        release_all_keys();
        for (Key k : c.keys)
            set_key(k, true);
        world.gameRecord.gameMode = c.mode;
        world.gameRecord.bombEnabled = c.bombEnabled;
        world.gameRecord.bombCount = c.bombCount;
        world.gameRecord.playMode = 0;   // not recording: only the byte is under test
        // sample_controls must run first, because form_input_byte reads the controls it stored in
        // world.
        sample_controls(world, sample_frame_input(ticks_ms()));
        form_input_byte(world);
        EXPECT_EQ(world.counters.inputByte, c.expected);
        // No case holds Start, so none of them pauses.
        EXPECT_EQ(world.screen.paused, 0);
    }
}

// The first Start while playing pauses the game and moves the menu cursor to 0.
TEST_F(ControlsTest, StartPausesLivePlayOnlyWhenNotPaused)
{
    world.gameRecord.playMode = 0;
    set_key(KEY_SPACE, true);
    world.screen.menuCursor = 2;
    sample_controls(world, sample_frame_input(ticks_ms()));
    form_input_byte(world);
    EXPECT_EQ(world.screen.paused, 1);
    EXPECT_EQ(world.screen.menuCursor, 0);

    world.screen.menuCursor = 3;
    // No new sample is taken here, so Start from the earlier sample still counts as held.
    form_input_byte(world);   // already paused: the menu keeps its cursor
    EXPECT_EQ(world.screen.paused, 1);
    EXPECT_EQ(world.screen.menuCursor, 3);
}

TEST_F(ControlsTest, EveryControlHasItsKey)
{
    // Each key is paired with a pointer to the ControlState flag it should set.
    const std::pair<Key, bool ControlState::*> keys[] = {
        {KEY_X, &ControlState::select}, {KEY_UP, &ControlState::up},      {KEY_DOWN, &ControlState::down},
        {KEY_LEFT, &ControlState::left}, {KEY_RIGHT, &ControlState::right}, {KEY_SPACE, &ControlState::start},
        {KEY_Z, &ControlState::fine},    {KEY_C, &ControlState::bomb},      {KEY_ESCAPE, &ControlState::escape},
    };
    for (const auto& [key, flag] : keys) {
        release_all_keys();
        set_key(key, true);
        ControlState c = read_controls();
        // Adding the bools counts the flags that are set; a count of 1 shows that each key drives
        // exactly one control.
        int held = c.select + c.up + c.down + c.left + c.right + c.start + c.fine + c.bomb + c.escape;
        EXPECT_TRUE(c.*flag) << key_name(key);
        EXPECT_EQ(held, 1) << key_name(key);
    }
    // No joystick in the test: only the keyboard counts, and nothing is held.
    release_all_keys();
    ControlState none = read_controls();
    EXPECT_FALSE(none.select || none.up || none.down || none.left || none.right || none.start || none.fine ||
                 none.bomb || none.escape);
}

TEST(PadDirections, HatAndStickSteerBeyondAThirdOfTheirTravel)
{
    struct Case {
        const char* name;
        uint8_t hat;
        int16_t x, y;
        bool left, right, up, down;
    };
    // By the table, a stick at 10923 either way stays centred and 10924 steers. Positive x is
    // right and negative y is up. The full extremes, -32768 and 32767, also steer. The hat and the
    // stick combine.
    const Case cases[] = {
        {"centred", 0, 0, 0, false, false, false, false},
        {"hat left", PAD_HAT_LEFT, 0, 0, true, false, false, false},
        {"hat right and up", PAD_HAT_RIGHT | PAD_HAT_UP, 0, 0, false, true, true, false},
        {"hat down", PAD_HAT_DOWN, 0, 0, false, false, false, true},
        {"stick inside the dead zone", 0, 10923, -10923, false, false, false, false},
        {"stick just past it", 0, 10924, -10924, false, true, true, false},
        {"stick full left and down", 0, -32768, 32767, true, false, false, true},
        {"stick and hat together", PAD_HAT_UP, -20000, 0, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlState s{};
        add_pad_directions(s, c.hat, c.x, c.y);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.right, c.right);
        EXPECT_EQ(s.up, c.up);
        EXPECT_EQ(s.down, c.down);
        // The pad only adds directions and never sets a button.
        EXPECT_FALSE(s.select || s.start || s.fine || s.bomb || s.escape);
    }
    // What the keys hold stays held whatever the pad says.
    ControlState keys{};
    // add_pad_directions sets flags but does not clear flags the keys have already set.
    keys.left = keys.up = true;
    add_pad_directions(keys, 0, 0, 0);
    EXPECT_TRUE(keys.left && keys.up);
}

TEST_F(ControlsTest, PadTurnsAreRecordedLikeKeyTurns)
{
    // The pad's left is the control the arrow key is: the same control byte, fast turn and all.
    ControlState pad{};
    add_pad_directions(pad, PAD_HAT_LEFT, 0, 0);
    // The pad state goes straight into counters.controls, so form_input_byte sees only the pad.
    world.counters.controls = pad;
    world.gameRecord.playMode = 0;
    world.gameRecord.gameMode = GAME_MODE_ARCADE;
    form_input_byte(world);
    // The fine key is not held, so the turn is fast, just as it would be from the arrow key.
    EXPECT_EQ(world.counters.inputByte, INPUT_LEFT | INPUT_FAST_TURN);
}

TEST_F(ControlsTest, PlaybackTakesRunsFromTheFileAndIgnoresLiveControls)
{
    // Header, then the pairs (2, 0x21), (1, 0x50), the zero padding of the block.
    write_replay_file("replay7", GAME_MODE_ARCADE, {{2, 0x21}, {1, 0x50}});

    ASSERT_TRUE(replay_begin_playback(world, replay_bytes_from_file("replay7"), false));
    // With no run in progress, the first call takes its byte from the first pair, as the 0x21
    // below shows.
    world.counters.inputRunLength = 0;
    set_key(KEY_X, true);   // the live controls do not steer a replay
    sample_controls(world, sample_frame_input(ticks_ms()));
    std::vector<int> bytes;
    // The pair (2, 0x21) yields two frames of 0x21 and the pair (1, 0x50) yields one frame of
    // 0x50, so exactly three calls return 1.
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(next_replay_input(world), 1);
        bytes.push_back(world.counters.inputByte);
    }
    EXPECT_EQ(bytes, (std::vector<int>{0x21, 0x21, 0x50}));
    // The zero padding after the last pair is no input: the playback has to end here.
    EXPECT_EQ(next_replay_input(world), 0);
    // Once the playback has ended, the control byte is 0 rather than the last byte played.
    EXPECT_EQ(world.counters.inputByte, 0);
    // Further calls after the end keep returning 0.
    EXPECT_EQ(next_replay_input(world), 0);
    replay_end_playback(world);
}

}  // namespace
