// The orderly end of the program.
#include "shell/main_loop.h"
#include "shell/shutdown.h"

#include "audio/audio.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "menu/name_entry.h"
#include "platform/platform.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/display_config.h"
#include "shell/ghost.h"
#include "shell/settings.h"

void shutdown_game()
{
    // Closing the window in the middle of a game must still leave a replay that plays to the end
    // and carries its score: write the last run and patch the header before anything closes.
    bool live_game = world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
    if (world.gameRecord.playMode == PLAY_MODE_RECORD && live_game && replay_out != nullptr)
        replay_finish(world, world.counters.inputByte);
    // A game that earned a table place is entered under the name as it was, if none was given.
    finish_pending_table_entry(world);
    stop_audio();
    close_game_font();
    save_settings();
    save_display_choice_if_changed();
    save_ghost_choice_if_changed();
    free_surfaces();
    platform_stop();
}
