// The controls sampled once per frame, the frame's control byte and the run-length recorder.
#include "game/controls.h"

#include "audio/audio.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/key_bindings.h"
#include "platform/input.h"
#include "replay/replay.h"

int32_t controlsHeldOff = 0;

namespace {

// A key that types on the name page counts there as typing, not as the control it is bound to.
bool held(Action action, bool skip_typing_keys)
{
    const Binding& b = keyBindings[static_cast<size_t>(action)];
    if (key_held(b.key) && !(skip_typing_keys && key_types_text(b.key)))
        return true;
    return pad_action_held(action);
}

void joystick_volume_buttons()
{
    bool louder = pad_button(PAD_VOLUME_UP) != 0;
    bool softer = pad_button(PAD_VOLUME_DOWN) != 0;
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
            play_next_music();
        }
    } else {
        joyMusicLatch = 0;
    }
}

}  // namespace

ControlState read_controls(bool skip_typing_keys)
{
    ControlState c{};
    c.select = held(ACTION_THRUST, skip_typing_keys);
    c.up = held(ACTION_MENU_UP, skip_typing_keys);
    c.down = held(ACTION_MENU_DOWN, skip_typing_keys);
    c.left = held(ACTION_TURN_LEFT, skip_typing_keys);
    c.right = held(ACTION_TURN_RIGHT, skip_typing_keys);
    c.start = held(ACTION_PAUSE, skip_typing_keys);
    c.fine = held(ACTION_FINE_TURN, skip_typing_keys);
    c.bomb = held(ACTION_BOMB, skip_typing_keys);
    c.escape = held(ACTION_BACK, skip_typing_keys);
    if (pad_attached())
        add_pad_directions(c, pad_hat(), pad_axis(0), pad_axis(1));
    return c;
}

bool pad_action_held(Action action)
{
    for (int8_t b : keyBindings[static_cast<size_t>(action)].buttons)
        if (b != NO_BUTTON && pad_button(b))
            return true;
    return false;
}

bool key_types_text(Key key)
{
    // The printable keys, Backspace and Enter that edit there, and the Shift and AltGr keys held
    // to type capitals and other characters. Escape is left to its action: as the back control it
    // does on the name page what the page does with it anyway.
    return (key >= KEY_SPACE && key < KEY_DELETE) || key == KEY_BACKSPACE || key == KEY_RETURN ||
           key == KEY_KP_ENTER || (key >= KEY_KP0 && key <= KEY_KP9) || key == KEY_KP_MINUS || key == KEY_LSHIFT ||
           key == KEY_RSHIFT || key == KEY_RALT || key == KEY_MODE;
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
    world.replay.framesPlayed++;
    return 1;
}
