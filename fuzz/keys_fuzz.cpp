// Fuzz target: keys.cfg read, the menus and a game steered through what it binds, a key changed and
// the file written back, which must read back to the keys that were written, none of them doubled.
#include "harness.h"

#include "core/screen_state.h"
#include "game/key_bindings.h"
#include "game/new_game.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

void check_nothing_doubled()
{
    bool button_taken[PAD_RAW + PAD_RAW_BUTTONS] = {};
    for (int a = 0; a < ACTION_COUNT; a++) {
        const Binding& b = keyBindings[static_cast<size_t>(a)];
        if (!key_refusal(b.key).empty())
            fuzz_fail("an action was given a key that cannot be bound");
        for (int other = a + 1; other < ACTION_COUNT; other++)
            if (keyBindings[static_cast<size_t>(other)].key == b.key)
                fuzz_fail("two actions share a key");
        for (int8_t x : b.buttons) {
            if (x == NO_BUTTON)
                continue;
            if (!button_refusal(x).empty())
                fuzz_fail("an action was given a button that cannot be bound");
            if (button_taken[x])
                fuzz_fail("two actions share a pad button");
            button_taken[x] = true;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reset_between_inputs();
    fuzz_write_file("keys.cfg", data, size);
    // The reader's messages are its own to give; parsed directly they are not printed for every input.
    parse_key_bindings(fuzz_read_file("keys.cfg"), "keys.cfg");
    check_nothing_doubled();

    // Held, every bound key steers the menus and then a game.
    for (const Binding& b : keyBindings)
        set_key_held(b.key, true);
    fuzz_run_frames(2);
    start_new_game(world, GAME_MODE_CLASSIC, ticks_ms());
    fuzz_run_frames(4);
    release_all_keys();
    replay_abandon_recording(world);
    world.screen.screenState = SCREEN_MAIN_MENU;

    bind_key(ACTION_BOMB, KEY_B);
    bind_button(ACTION_PAUSE, 8);
    check_nothing_doubled();
    if (save_key_bindings("keys.cfg") != 1)
        fuzz_fail("keys.cfg could not be written");
    const auto saved = keyBindings;
    parse_key_bindings(fuzz_read_file("keys.cfg"), "keys.cfg");
    for (size_t a = 0; a < saved.size(); a++)
        if (keyBindings[a].key != saved[a].key || keyBindings[a].buttons != saved[a].buttons)
            fuzz_fail("the keys saved do not read back as they were saved");
    return 0;
}
