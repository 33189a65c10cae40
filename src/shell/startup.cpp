// The start-up sequence that brings SDL and every process-wide resource up in order.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "audio/audio.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "menu/menus.h"
#include "render/playfield.h"
#include "render/present.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "shell/display_config.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"

int startup_game(const CommandLine& options)
{
    reset_shell_state();
    std::printf("Startup.\n");
    std::fflush(stdout);
    set_world_constants();

    // No SDL timer subsystem: the game sets no SDL timers (SDL_GetTicks and SDL_Delay work without
    // it), and its thread would wake about a thousand times a second for nothing.
    // The X input method that SDL opens reads the locale's compose table, tens of milliseconds at
    // every start, for composing text the game never takes (it reads keys as keys). A compose file
    // the player has chosen is still honoured.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    // SDL_Init stops at the first part that fails, and an X server busy with other clients now and
    // then refuses a connection: each part missing gets one more try, the video before the
    // desktop's size is asked for.
    for (Uint32 part : {SDL_INIT_VIDEO, SDL_INIT_AUDIO, SDL_INIT_JOYSTICK}) {
        if (SDL_WasInit(part) == 0)
            SDL_InitSubSystem(part);
    }
    quit_on_hang_up();
    SDL_ShowCursor(SDL_DISABLE);
    note_desktop_size();
    screen = open_display(display_choice_at_start(options)) == 0 ? create_screen() : nullptr;
    if (screen == nullptr) {
        // Every colour and surface of the game is made in the screen's format: without a
        // screen there is nothing to run.
        std::printf("SDL_SetVideoMode screen not initialised.\n%s\n", SDL_GetError());
        std::fflush(stdout);
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WM_SetCaption("Cliffhop", nullptr);
    install_screen_dump_hook();
    joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    // The pad is read from its state, which the main loop updates once per frame: a stick's stream
    // of axis events must not crowd the queue that is read one event per frame. Nor must the mouse.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    TTF_Init();
    Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256);
    open_game_font();

    uint32_t t = SDL_GetTicks();
    game_random_seed(t);
    effect_random_seed(t, 2 * t, 3 * t);

    start_audio();
    std::printf("If you can read this then your Serial Cable is working!\n");
    std::fflush(stdout);

    init_ship_startup_values();
    init_ship_shape();
    init_cursor_shape();
    build_trig_tables();
    build_particle_palette();
    reset_particle_pools();

    framePeriodMs = 25;
    lastFrameTick = SDL_GetTicks();

    create_surfaces();
    load_settings();
    high_scores_repair();
    reset_particle_pools();
    level_files_scan();
    build_refraction_table();
    load_background(0);
    terrain_start(1);
    load_interface_images();

    screenState = SCREEN_TITLE;
    titleFrameCount = 0;
    show_first_picture();
    return 0;
}
