// The start-up sequence that brings the platform and every process-wide resource up in order.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

#include "audio/audio.h"
#include "core/folder_lock.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "core/world.h"
#include "fx/particles.h"
#include "game/line_hint.h"
#include "game/key_bindings.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "shell/display_config.h"
#include "shell/main_loop.h"
#include "shell/ghost.h"
#include "shell/replay_watch.h"
#include "shell/settings.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"

std::string audio_notice;

std::string no_display_message(const char* display, const char* driver, const std::string& error)
{
    std::string m = "cliffhop: ";
    const std::string d = display != nullptr ? display : "";
    const std::string v = driver != nullptr ? driver : "";
    if (!v.empty() && v != "x11") {
        m += "the video driver \"" + v + "\" named by SDL_VIDEODRIVER could not be opened (" + error +
             ").\nTry SDL_VIDEODRIVER=x11, or unset it.\n";
    } else if (d.empty()) {
        m += "no display to open: DISPLAY is not set (" + error +
             ").\nStart the game from your desktop, or set DISPLAY to your X display, e.g. DISPLAY=:0.\n";
    } else {
        m += "cannot open the display \"" + d + "\" named by DISPLAY (" + error +
             ").\nIs an X server running there, and may you use it? Start the game from your desktop, or set "
             "DISPLAY to your X display, e.g. DISPLAY=:0.\n";
    }
    return m;
}

int startup_game(const CommandLine& options)
{
    // Whatever an earlier run in this process left, the world starts as a fresh process has it.
    world = World{};
    watch_end();
    ghost_end();
    quitRequested = 0;
    std::printf("Startup.\n");
    std::fflush(stdout);
    set_world_constants();

    platform_start();
    quit_on_hang_up();
    // In place before the window shows: a session may ask for a picture as soon as it sees one.
    install_screen_dump_hook(world);
    if (open_display(display_choice_at_start(options)) != 0) {
        // Every colour and picture of the game is made for a screen: without one there is
        // nothing to run.
        std::printf("SDL_SetVideoMode screen not initialised.\n");
        std::fflush(stdout);
        std::fprintf(stderr, "%s", no_display_message(std::getenv("DISPLAY"), std::getenv("SDL_VIDEODRIVER"),
                                                     platform_error()).c_str());
        std::fflush(stderr);
        platform_stop();
        return 1;
    }
    create_screen();
    platform_open_devices();
    open_game_font();

    uint32_t t = ticks_ms();
    game_random_seed(world.random, t);
    effect_random_seed(world.random, t, 2 * t, 3 * t);

    audio_notice = start_audio();
    if (!audio_notice.empty()) {
        // One missing effect silences the whole run; the player is told why, once. The font has no
        // glyph for the line end: drawn, it would show as a box.
        const std::string shown = audio_notice.substr(0, audio_notice.size() - 1);
        draw_outlined_text(screen, shown, 0, 0, 255, 255, 255);
        present_frame(screen);
        sleep_ms(2000);
    }
    std::printf("If you can read this then your Serial Cable is working!\n");
    std::fflush(stdout);

    init_ship_startup_values(world);
    init_ship_shape();
    build_particle_palette();
    reset_particle_pools(world);

    framePeriodMs = 25;
    lastFrameTick = ticks_ms();

    create_surfaces();
    load_settings();
    line_hint_load();
    load_key_bindings(KEYS_FILE_NAME);
    load_ghost_choice();
    // An insert cut short is finished only by the one process that holds the folder: a game
    // running beside this one (the replay tool's, say) may be in the middle of its own.
    if (take_folder_lock() == FOLDER_LOCK_HELD)
        high_scores_repair();
    reset_particle_pools(world);
    level_files_scan();
    build_refraction_table();
    load_background(world, 0);
    terrain_start(world, 1);
    load_interface_images();

    world.screen.screenState = SCREEN_TITLE;
    world.screen.titleFrameCount = 0;
    show_first_picture();
    return 0;
}
