// The controls sampled once per frame, the frame's control byte and the run-length recorder.
#include "game/controls.h"

#include <initializer_list>

#include "audio/audio.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "platform/input.h"
#include "replay/replay.h"

int32_t controlsHeldOff = 0;

namespace {

bool held(Key key, std::initializer_list<int> buttons)
{
    if (key_held(key))
        return true;
    for (int b : buttons)
        if (pad_button(b))
            return true;
    return false;
}

void joystick_volume_buttons()
{
    bool louder = pad_button(16) != 0;
    bool softer = pad_button(17) != 0;
    if (louder) {
        if (gameRecord.sfxVolume <= 127) {
            gameRecord.sfxVolume++;
            apply_sfx_volume();
        }
        if (gameRecord.musicVolume <= 127) {
            gameRecord.musicVolume++;
            apply_music_volume();
        }
    }
    if (softer) {
        if (gameRecord.sfxVolume > 0) {
            gameRecord.sfxVolume--;
            apply_sfx_volume();
        }
        if (gameRecord.musicVolume > 0) {
            gameRecord.musicVolume--;
            apply_music_volume();
        }
    }
    if (louder && softer) {
        if (joyMusicLatch == 0) {
            joyMusicLatch = 1;
            play_random_music();
        }
    } else {
        joyMusicLatch = 0;
    }
}

}  // namespace

ControlState read_controls()
{
    ControlState c{};
    c.select = held(KEY_X, {15, 13, 10});
    c.up = held(KEY_UP, {0});
    c.down = held(KEY_DOWN, {4});
    c.left = held(KEY_LEFT, {2, 1, 3});
    c.right = held(KEY_RIGHT, {6, 7, 5});
    c.start = held(KEY_SPACE, {9});
    c.fine = held(KEY_Z, {11, 12});
    c.bomb = held(KEY_C, {14});
    c.escape = key_held(KEY_ESCAPE);
    if (pad_attached())
        add_pad_directions(c, pad_hat(), pad_axis(0), pad_axis(1));
    return c;
}

void add_pad_directions(ControlState& c, uint8_t hat, int16_t axis_x, int16_t axis_y)
{
    c.left = c.left || (hat & PAD_HAT_LEFT) != 0 || axis_x < -PAD_DEAD_ZONE;
    c.right = c.right || (hat & PAD_HAT_RIGHT) != 0 || axis_x > PAD_DEAD_ZONE;
    c.up = c.up || (hat & PAD_HAT_UP) != 0 || axis_y < -PAD_DEAD_ZONE;
    c.down = c.down || (hat & PAD_HAT_DOWN) != 0 || axis_y > PAD_DEAD_ZONE;
}

void sample_pause_key(const ControlState& c)
{
    const int32_t held_now = c.start || c.escape ? 1 : 0;
    pauseKeyPress = held_now == 1 && pauseKeyHeld == 0 ? 1 : 0;
    pauseKeyHeld = held_now;
}

int take_pause_key_press()
{
    const int pressed = pauseKeyPress;
    pauseKeyPress = 0;
    return pressed;
}

void sample_controls()
{
    if (controlsHeldOff > 0) {
        controls = ControlState{};
        sample_pause_key(controls);
        return;
    }
    controls = read_controls();
    sample_pause_key(controls);
    joystick_volume_buttons();
}

void form_input_byte()
{
    inputByte = 0;
    if (controls.right) {
        inputByte |= INPUT_RIGHT;
        if (!controls.fine)
            inputByte |= INPUT_FAST_TURN;
    } else if (controls.left) {
        inputByte |= INPUT_LEFT;
        if (!controls.fine)
            inputByte |= INPUT_FAST_TURN;
    }
    if (controls.select || gameRecord.gameMode == GAME_MODE_ADRENALINE)
        inputByte |= INPUT_THRUST;
    if (controls.bomb && gameRecord.bombCount > 0 && gameRecord.bombEnabled == 1)
        inputByte |= INPUT_BOMB;
    if (paused == 0 && take_pause_key_press() == 1) {
        menuCursor = 0;
        set_paused(1);
    }
    // Only a live game that is being recorded feeds the recorder.
    if (gameRecord.playMode == PLAY_MODE_RECORD)
        record_input_byte();
}

void record_input_byte()
{
    if (recorderRestart == 1) {
        lastInputByte = inputByte;
        recorderRestart = 0;
    }
    if (inputByte == lastInputByte) {
        inputRunLength++;
        if (inputRunLength == 255)
            replay_append(inputByte);
        return;
    }
    if (inputRunLength >= 1)
        replay_append(lastInputByte);
    inputRunLength = 0;
    lastInputByte = inputByte;
    inputRunLength = 1;
}

int next_replay_input()
{
    if (inputRunLength < 1) {
        int b = replay_read(0, 0);
        if (b < 0) {
            // Out of input: nothing is made up for the frames the file does not hold.
            inputByte = 0;
            inputRunLength = 0;
            return 0;
        }
        inputByte = static_cast<uint8_t>(b);
    }
    inputRunLength--;
    return 1;
}
