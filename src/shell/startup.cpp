// The start-up sequence that brings the platform and every process-wide resource up in order.
#include "shell/startup.h"

#include <cstdio>

#include "audio/audio.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "core/world.h"
#include "fx/particles.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "shell/display_config.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"

int startup_game(const CommandLine& options)
{
    // Whatever an earlier run in this process left, the world starts as a fresh process has it.
    world = World{};
    reset_shell_state();
    std::printf("Startup.\n");
    std::fflush(stdout);
    set_world_constants();

    platform_start();
    quit_on_hang_up();
    if (open_display(display_choice_at_start(options)) != 0) {
        // Every colour and picture of the game is made for a screen: without one there is
        // nothing to run.
        std::printf("SDL_SetVideoMode screen not initialised.\n%s\n", platform_error().c_str());
        std::fflush(stdout);
        platform_stop();
        return 1;
    }
    create_screen();
    install_screen_dump_hook();
    platform_open_devices();
    open_game_font();

    uint32_t t = ticks_ms();
    game_random_seed(t);
    effect_random_seed(t, 2 * t, 3 * t);

    start_audio();
    std::printf("If you can read this then your Serial Cable is working!\n");
    std::fflush(stdout);

    init_ship_startup_values();
    init_ship_shape();
    build_particle_palette();
    reset_particle_pools();

    framePeriodMs = 25;
    lastFrameTick = ticks_ms();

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
