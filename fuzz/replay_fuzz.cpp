// Fuzz target: a replay file, its header read and its game played as `cliffhop-replay verify` plays it.
#include "harness.h"

#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

// A game may run for ever on a few pairs of 255 frames, and a frame costs about as much as reading
// the whole file: the fuzzer plays the start of the game, where a hostile header shows at once.
constexpr int FRAME_LIMIT = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reset_between_inputs();
    fuzz_write_file("fuzz.replay", data, size);
    ReplayHeader header{};
    replay_load_header("fuzz.replay", header);

    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.gameRecord.musicVolume = 0;   // the music has a target of its own
    present_frame(screen);
    if (start_replay(world, "fuzz.replay") == 1) {
        draw_screen();
        for (int i = 0; i < FRAME_LIMIT && world.gameRecord.playMode == PLAY_MODE_PLAYBACK &&
                        (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST);
             i++)
            run_frame();
    }
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
        replay_end_playback(world);
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    return 0;
}
