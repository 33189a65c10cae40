// The orderly end of the program.
#include "shell/shutdown.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "audio/audio.h"
#include "render/surface.h"
#include "shell/settings.h"

void shutdown_game()
{
    stop_audio();
    if (game_font != nullptr) {
        TTF_CloseFont(game_font);
        game_font = nullptr;
    }
    TTF_Quit();
    save_settings();
    free_surfaces();
    SDL_Quit();
}
