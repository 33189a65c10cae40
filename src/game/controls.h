// The input a frame is handed, the frame's control byte and the run-length recorder.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

// The frame's ControlState (`controls`), pauseKeyHeld and pauseKeyPress are the world's.
#include "core/world.h"
#include "game/key_bindings.h"

constexpr uint8_t INPUT_THRUST = 0x01;
constexpr uint8_t INPUT_LEFT = 0x10;
constexpr uint8_t INPUT_RIGHT = 0x20;
constexpr uint8_t INPUT_FAST_TURN = 0x40;
constexpr uint8_t INPUT_BOMB = 0x80;

// Start and Escape pause and resume on a press, not while held: the key that resumed a game must not
// pause it again in the next frame.

// A pad's stick counts as pushed beyond about a third of its travel.
constexpr int16_t PAD_DEAD_ZONE = 10923;

static_assert(KEY_COUNT <= KEY_STATE_SLOTS, "a world has room for every key the platform numbers");
static_assert(PAD_BUTTON_LIMIT <= 64, "a frame's pad buttons fit one word");

// A key pressed (from the desktop's events), with the character it types with the keyboard's layout.
struct KeyPress {
    Key key = KEY_UNKNOWN;
    char text = 0;
    bool alt = false;
};
constexpr int KEY_PRESSES_MAX = 4;

// What the platform sampled for one frame: all a world is handed from outside. A world run beside
// the one on the screen (a replay read ahead, a seek, the ghost) is handed an empty one.
struct FrameInput {
    ControlState controls = {};              // through the player's bindings: keys, pad buttons, d-pad and stick
    ControlState controlsWithoutTyping = {}; // the same, the keys that type on the name page left out
    std::bitset<KEY_STATE_SLOTS> keysHeld;   // every key held
    uint64_t padButtons = 0;                 // bit b: pad button b held
    std::array<KeyPress, KEY_PRESSES_MAX> presses = {};
    int32_t pressCount = 0;
    bool focusLost = false;                  // the window lost the keyboard (a game in play pauses)
    uint32_t clockMs = 0;                    // the clock as the frame began: a new game's seed
};

// The keyboard and the pad as they are now, through the player's bindings; no key press yet.
FrameInput sample_frame_input(uint32_t clock_ms);
// Adds a key press to the frame's input (a press past the room kept is dropped).
void add_key_press(FrameInput& input, const KeyPress& press);
// Whether one of the action's pad buttons is held in the frame's input.
bool pad_action_held(const FrameInput& input, Action action);

// Reads the keyboard and joystick 0 through the player's bindings into a ControlState without
// touching anything else. On the name page the keys that type are left out (skip_typing_keys).
ControlState read_controls(bool skip_typing_keys = false);
// Whether the key types on the name page (a letter, digit, space, hyphen ..., and Shift or AltGr
// that go with them) or is one of the keys it edits with (Backspace, Enter).
bool key_types_text(Key key);
// The directions of a pad's first hat and first two axes, added to the flags they steer.
void add_pad_directions(ControlState& c, uint8_t hat, int16_t axis_x, int16_t axis_y);
// Notes the frame's Start or Escape press in pauseKeyPress; once per frame, from whichever step runs.
void sample_pause_key(World& world, const ControlState& c);
// Takes this frame's press, if any: 1 once, then 0.
bool take_pause_key_press(World& world);
// A control that steps a value, such as a volume: true as it is pressed, then, held on, a few times
// a second; `held_frames` counts the frames it has been held.
bool step_when_held(int32_t& held_frames, bool held);
// Takes this frame's controls into the world, then the pad's volume buttons and the change-music chord.
void sample_controls(World& world, const FrameInput& input);
void form_input_byte(World& world);
void record_input_byte(World& world);     // the run-length recorder, fed once per frame of live play
// Returns 0 when the replay has no input left (the playback must end), else 1.
int next_replay_input(World& world);
