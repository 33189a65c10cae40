// Fuzz target: the settings file loaded, a few frames of the menus and of a game under it, saved and
// loaded again, which must give back the record that was saved.
#include <cstring>

#include "harness.h"

#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "platform/clock.h"
#include "replay/replay.h"
#include "shell/settings.h"
#include "shell/main_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reset_between_inputs();
    fuzz_write_file("Cliffhop.cfg", data, size);
    load_settings();

    // The menus' sparkles fall under the file's particle gravity...
    fuzz_run_frames(3);
    // ...and a game flies under its ship gravity, recorded into its slot, then is left.
    const int32_t mode = world.gameRecord.gameMode >= GAME_MODE_CLASSIC && world.gameRecord.gameMode <= GAME_MODE_ADRENALINE
                             ? world.gameRecord.gameMode
                             : GAME_MODE_CLASSIC;
    start_new_game(world, mode, ticks_ms());
    fuzz_run_frames(6);
    replay_abandon_recording(world);
    world.screen.screenState = SCREEN_MAIN_MENU;

    save_settings();
    GameRecordBytes saved = game_record_to_bytes(world.gameRecord);
    saved[48] = static_cast<uint8_t>(PLAY_MODE_RECORD);
    std::memset(saved.data() + 49, 0, 3);
    load_settings();
    if (game_record_to_bytes(world.gameRecord) != saved)
        fuzz_fail("the settings saved do not load back as they were saved");
    return 0;
}
