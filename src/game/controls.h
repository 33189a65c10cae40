// The controls sampled once per frame, the frame's control byte and the run-length recorder.
#pragma once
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

// Reads the keyboard and joystick 0 through the player's bindings into a ControlState without
// touching anything else. On the name page the keys that type are left out (skip_typing_keys).
ControlState read_controls(bool skip_typing_keys = false);
// Whether one of the action's pad buttons is held.
bool pad_action_held(Action action);
// Whether the key types on the name page (a letter, digit, space, hyphen ..., and Shift or AltGr
// that go with them) or is one of the keys it edits with (Backspace, Enter).
bool key_types_text(Key key);
// The directions of a pad's first hat and first two axes, added to the flags they steer.
void add_pad_directions(ControlState& c, uint8_t hat, int16_t axis_x, int16_t axis_y);
// Notes the frame's Start or Escape press in pauseKeyPress; once per frame, from whichever step runs.
void sample_pause_key(const ControlState& c);
// Takes this frame's press, if any: 1 once, then 0.
int take_pause_key_press();
// Above 0 while the game runs frames nobody plays (a replay seeking, the ghost's world): they see
// every control let go, and the pad's volume buttons do nothing.
extern int32_t controlsHeldOff;
// Fills `controls` for this frame, then the joystick volume buttons and the change-music chord.
void sample_controls();
void form_input_byte();
void record_input_byte();     // the run-length recorder, fed once per frame of live play
// Returns 0 when the replay has no input left (the playback must end), else 1.
int next_replay_input();
