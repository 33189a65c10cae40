// A replay file played to its end, headless, as the main menu's "Replay Game" plays it.
#include "shell/play_to_end.h"

#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "frame/frame.h"
#include "shell/main_loop.h"

namespace {
// No recorded game comes near this; it only keeps a broken build from spinning for ever.
constexpr long FRAME_LIMIT = 20000000;
}  // namespace

PlayedReplay play_replay_to_end(const std::string& path)
{
    PlayedReplay p;
    if (!start_replay_from_menu(world, path))
        return p;
    draw_screen();
    p.started = true;

    while (world.gameRecord.playMode == PLAY_MODE_PLAYBACK &&
           (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && p.totalFrames < FRAME_LIMIT) {
        const bool playing = world.screen.screenState == SCREEN_PLAYING;
        run_frame();
        p.totalFrames++;
        if (playing)
            p.frames++;
        if (playing && world.gameRecord.playMode == PLAY_MODE_RECORD && world.screen.screenState == SCREEN_MAIN_MENU)
            p.outOfInput = true;
    }
    p.score = world.gameRecord.score;
    p.height = world.gameRecord.height;
    p.level = world.gameRecord.level;
    // Leave no playback open for the next file.
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
    if (p.outOfInput)
        p.frames--;   // the frame that found no input flew nothing
    return p;
}

bool played_as_recorded(const PlayedReplay& played, const RecordedReplay& recorded)
{
    // A game quit in play has no game over: its replay ends with its input, and it matches when it
    // got there with the recorded score, height and frame count.
    return played.started && played.score == static_cast<int32_t>(recorded.header.score) &&
           played.height == recorded.header.height && played.frames == recorded.frames;
}
