// The controls sampled once per frame, the frame's control byte and the run-length recorder.
#pragma once
#include <cstdint>

constexpr uint8_t INPUT_THRUST = 0x01;
constexpr uint8_t INPUT_LEFT = 0x10;
constexpr uint8_t INPUT_RIGHT = 0x20;
constexpr uint8_t INPUT_FAST_TURN = 0x40;
constexpr uint8_t INPUT_BOMB = 0x80;

struct ControlState {
    bool select;
    bool up;
    bool down;
    bool left;
    bool right;
    bool start;
    bool fine;
    bool bomb;
};

extern ControlState controls;

// Reads the keyboard and joystick 0 into a ControlState without touching anything else.
ControlState read_controls();
// Fills `controls` for this frame, then the joystick volume buttons and the change-music chord.
void sample_controls();
void form_input_byte();
void record_input_byte();     // the run-length recorder, fed once per frame of live play
// Returns 0 when the replay has no input left (the playback must end), else 1.
int next_replay_input();
