// The controls sampled once per frame, the frame's control byte and the run-length recorder.
#include "game/controls.h"

#include "audio/audio.h"
#include "core/game_modes.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/key_bindings.h"
#include "platform/input.h"
#include "replay/replay.h"

namespace {

// A key that types on the name page counts there as typing, not as the control it is bound to.
bool held(Action action, bool skip_typing_keys)
{
    const Binding& b = keyBindings[static_cast<size_t>(action)];
    if (key_held(b.key) && !(skip_typing_keys && key_types_text(b.key)))
        return true;
    for (int8_t button : b.buttons)
        if (button != NO_BUTTON && pad_button(button))
            return true;
    return false;
}

bool pad_held(const FrameInput& input, int button)
{
    // Reads the buttons the frame was handed rather than the live pad; a button number below 0 or
    // at or past PAD_BUTTON_LIMIT is never held, which also keeps the shift inside the 64-bit
    // word.
    return button >= 0 && button < PAD_BUTTON_LIMIT && (input.padButtons >> button & 1u) != 0;
}

// Held on past a quick tap, a step repeats five times a second: slow enough to stop where wanted.
constexpr int32_t REPEAT_AFTER_FRAMES = 16;
constexpr int32_t REPEAT_EVERY_FRAMES = 8;

void joystick_volume_buttons(World& world, const FrameInput& input)
{
    const bool louder = pad_held(input, PAD_VOLUME_UP);
    const bool softer = pad_held(input, PAD_VOLUME_DOWN);
    // One counter serves both volume buttons, so holding either keeps the repeat going, and
    // pressing both yields no volume step because each branch below wants the other button up.
    const bool step = step_when_held(world.counters.volumeButtonFrames, louder || softer);
    if (louder && !softer && step) {
        // A volume at 127 still steps once more, so 128 is the highest it reaches; volumes_changed
        // runs for each volume that changed.
        if (world.gameRecord.sfxVolume <= 127) {
            world.gameRecord.sfxVolume++;
            volumes_changed(world);
        }
        if (world.gameRecord.musicVolume <= 127) {
            world.gameRecord.musicVolume++;
            volumes_changed(world);
        }
    }
    if (softer && !louder && step) {
        if (world.gameRecord.sfxVolume > 0) {
            world.gameRecord.sfxVolume--;
            volumes_changed(world);
        }
        if (world.gameRecord.musicVolume > 0) {
            world.gameRecord.musicVolume--;
            volumes_changed(world);
        }
    }
    // Both buttons together change the music once per chord: the latch holds until either button
    // is let go.
    if (louder && softer) {
        if (!world.counters.joyMusicLatch) {
            world.counters.joyMusicLatch = true;
            play_next_music(world);
        }
    } else {
        world.counters.joyMusicLatch = false;
    }
}

}  // namespace

bool step_when_held(int32_t& held_frames, bool held)
{
    if (!held) {
        held_frames = 0;
        return false;
    }
    // n is the count before this frame. Held on, the step fires at n = 0, then 16, 24, 32 and so
    // on every 8 frames; letting go resets the count, so the next press steps at once.
    const int32_t n = held_frames++;
    return n == 0 || (n >= REPEAT_AFTER_FRAMES && (n - REPEAT_AFTER_FRAMES) % REPEAT_EVERY_FRAMES == 0);
}

ControlState read_controls(bool skip_typing_keys)
{
    ControlState c{};
    // Thrust and menu select are one action, so the same binding drives both.
    c.select = held(ACTION_THRUST, skip_typing_keys);
    c.up = held(ACTION_MENU_UP, skip_typing_keys);
    c.down = held(ACTION_MENU_DOWN, skip_typing_keys);
    c.left = held(ACTION_TURN_LEFT, skip_typing_keys);
    c.right = held(ACTION_TURN_RIGHT, skip_typing_keys);
    c.start = held(ACTION_PAUSE, skip_typing_keys);
    c.fine = held(ACTION_FINE_TURN, skip_typing_keys);
    c.bomb = held(ACTION_BOMB, skip_typing_keys);
    c.escape = held(ACTION_BACK, skip_typing_keys);
    // The hat and the first two axes are read live and added on top of the bound keys and buttons;
    // without a pad they add nothing.
    if (pad_attached())
        add_pad_directions(c, pad_hat(), pad_axis(0), pad_axis(1));
    return c;
}

bool pad_action_held(const FrameInput& input, Action action)
{
    for (int8_t b : keyBindings[static_cast<size_t>(action)].buttons)
        if (b != NO_BUTTON && pad_held(input, b))
            return true;
    return false;
}

FrameInput sample_frame_input(uint32_t clock_ms)
{
    FrameInput input;
    // Sampled twice so the name page can use the copy without the typing keys while every other
    // page uses the full one.
    input.controls = read_controls(false);
    input.controlsWithoutTyping = read_controls(true);
    // Key number 0 is never recorded as held.
    for (int k = 1; k < KEY_COUNT; k++)
        input.keysHeld[static_cast<size_t>(k)] = key_held(static_cast<Key>(k));
    for (int b = 0; b < PAD_BUTTON_LIMIT; b++)
        if (pad_button(b))
            input.padButtons |= uint64_t{1} << b;
    input.clockMs = clock_ms;
    return input;
}

void add_key_press(FrameInput& input, const KeyPress& press)
{
    if (input.pressCount < KEY_PRESSES_MAX)
        input.presses[static_cast<size_t>(input.pressCount++)] = press;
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
    // A stick exactly at PAD_DEAD_ZONE does not count; it must pass it. The hat and stick only set
    // flags, never clear what the bindings set.
    c.left = c.left || (hat & PAD_HAT_LEFT) != 0 || axis_x < -PAD_DEAD_ZONE;
    c.right = c.right || (hat & PAD_HAT_RIGHT) != 0 || axis_x > PAD_DEAD_ZONE;
    c.up = c.up || (hat & PAD_HAT_UP) != 0 || axis_y < -PAD_DEAD_ZONE;
    c.down = c.down || (hat & PAD_HAT_DOWN) != 0 || axis_y > PAD_DEAD_ZONE;
}

void sample_pause_key(World& world, const ControlState& c)
{
    const bool held_now = c.start || c.escape;
    // True only in the frame Start or Escape goes down: holding it on gives false from the next
    // frame.
    world.counters.pauseKeyPress = held_now && !world.counters.pauseKeyHeld;
    world.counters.pauseKeyHeld = held_now;
}

bool take_pause_key_press(World& world)
{
    const bool pressed = world.counters.pauseKeyPress;
    // Cleared when taken, so a single press is acted on once however many steps ask in the same
    // frame.
    world.counters.pauseKeyPress = false;
    return pressed;
}

void sample_controls(World& world, const FrameInput& input)
{
    world.counters.controls = input.controls;
    // The pause edge is measured on the controls just stored, so this must follow the copy.
    sample_pause_key(world, world.counters.controls);
    joystick_volume_buttons(world, input);
}

void form_input_byte(World& world)
{
    // Rebuilt from zero every frame. Right wins when both turns are held; without fine turn the
    // fast flag joins it, so right alone gives 0x20 | 0x40 = 0x60.
    world.counters.inputByte = 0;
    if (world.counters.controls.right) {
        world.counters.inputByte |= INPUT_RIGHT;
        if (!world.counters.controls.fine)
            world.counters.inputByte |= INPUT_FAST_TURN;
    } else if (world.counters.controls.left) {
        world.counters.inputByte |= INPUT_LEFT;
        if (!world.counters.controls.fine)
            world.counters.inputByte |= INPUT_FAST_TURN;
    }
    const GameModeInfo* rules = game_mode_info(world.gameRecord.gameMode);
    // A mode with auto-thrust sets thrust whatever the thrust control says; a mode with no rules
    // entry relies on the control alone.
    if (world.counters.controls.select || (rules != nullptr && rules->autoThrust))
        world.counters.inputByte |= INPUT_THRUST;
    // Bomb is set only with bombs left and bombEnabled exactly 1.
    if (world.counters.controls.bomb && world.gameRecord.bombCount > 0 && world.gameRecord.bombEnabled == 1)
        world.counters.inputByte |= INPUT_BOMB;
    // While paused the press is not taken here, so it stays for whatever reads it next.
    if (!world.screen.paused && take_pause_key_press(world)) {
        world.screen.menuCursor = 0;
        set_paused(world, true);
    }
    // Only a live game that is being recorded feeds the recorder.
    if (world.gameRecord.playMode == PLAY_MODE_RECORD)
        record_input_byte(world);
}

void record_input_byte(World& world)
{
    if (world.counters.recorderRestart) {
        // After a restart the first byte continues a run instead of flushing a byte from before
        // the restart.
        world.counters.lastInputByte = world.counters.inputByte;
        world.counters.recorderRestart = false;
    }
    if (world.counters.inputByte == world.counters.lastInputByte) {
        world.counters.inputRunLength++;
        // A run of 255 equal frames also hands the byte to replay_append.
        if (world.counters.inputRunLength == 255)
            replay_append(world, world.counters.inputByte);
        return;
    }
    // On a change the finished run's byte is appended, then a run of one frame starts with the new
    // byte.
    if (world.counters.inputRunLength >= 1)
        replay_append(world, world.counters.lastInputByte);
    world.counters.inputRunLength = 0;
    world.counters.lastInputByte = world.counters.inputByte;
    world.counters.inputRunLength = 1;
}

int next_replay_input(World& world)
{
    // A new byte is read only once the current run is used up; a negative read means the file has
    // no more.
    if (world.counters.inputRunLength < 1) {
        int b = replay_next_byte(world);
        if (b < 0) {
            // Out of input: nothing is made up for the frames the file does not hold.
            world.counters.inputByte = 0;
            world.counters.inputRunLength = 0;
            return 0;
        }
        world.counters.inputByte = static_cast<uint8_t>(b);
    }
    world.counters.inputRunLength--;
    // Counts only frames that were fed input, so a replay that ran out stops counting.
    world.replay.framesPlayed++;
    return 1;
}
