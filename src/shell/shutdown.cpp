// The orderly end of the program.
#include "shell/shutdown.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "audio/audio.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "render/present.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/display_config.h"
#include "shell/settings.h"

void shutdown_game()
{
    // Closing the window in the middle of a game must still leave a replay that plays to the end
    // and carries its score: write the last run and patch the header before anything closes.
    bool live_game = screenState == SCREEN_PLAYING || screenState == SCREEN_SHIP_LOST;
    if (gameRecord.playMode == PLAY_MODE_RECORD && live_game && replay_out != nullptr)
        replay_finish(inputByte);
    stop_audio();
    if (game_font != nullptr) {
        TTF_CloseFont(game_font);
        game_font = nullptr;
    }
    TTF_Quit();
    save_settings();
    save_display_choice_if_changed();
    free_surfaces();
    SDL_Quit();
    display = nullptr;   // SDL_Quit took the video surface with it
}
