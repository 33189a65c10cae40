// Benchmark of the world's per-frame work: particles, ripples, section generation and one playfield frame.
//
// Usage: cliffhop-bench-world [--shot picture.bmp] [game data folder]
// The data folder defaults to the "game" folder next to the program; --shot saves the last frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/world.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "platform/image_file.h"
#include "platform/platform.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "shell/paths.h"
#include "terrain/generate.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"
#include "shell/main_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Long-lived sparks spread over the field, so the pool stays full while they bounce and dig.
void fill_spark_pool()
{
    while (world.particles.sparks.count < SPARK_POOL_SIZE) {
        int32_t x = effect_random_range(world.random, 0, 319) << 16;
        int32_t y = effect_random_range(world.random, 0, 239) << 16;
        int32_t vx = effect_random_range(world.random, -90000, 90000);
        int32_t vy = effect_random_range(world.random, -90000, 90000);
        int32_t kind = world.particles.sparks.count % 4 == 0 ? PARTICLE_SPARK : PARTICLE_FADE;
        spawn_particle(world, kind, world.particles.sparks.count % 8, 1000000, x, y, vx, vy);
    }
}

// Splashes across the whole field keep every cell of it moving.
void stir_whole_field()
{
    for (int y = 5; y < 120; y += 20)
        for (int x = 5; x < 160; x += 20)
            ripple_splash(world, x, y, -100);
}

void new_landscape()
{
    terrain_start(world, 3);
    world.screen.screenState = SCREEN_PLAYING;
}

void draw_playfield()
{
    draw_background(world);
    draw_terrain_layer(world);
    move_debris(world);
    draw_debris(world);
    plot_particles(world);
    const Rect whole = {0, 0, screen_width / 2, screen_height / 2};
    double_canvas_to_screen(screen, canvas, whole);
}

// A quieter scene to look at: a fresh landscape and a ship digging its way up with its exhaust.
void save_look(const std::string& path)
{
    reset_particle_pools(world);
    new_landscape();
    place_ship_for_start(world);
    for (int frame = 0; frame < 90; frame++) {
        int32_t cx = (fixed_int(world.ship.x) + world.ship.width / 2) << 16;
        int32_t cy = (fixed_int(world.ship.y) + world.ship.height / 2 + 6) << 16;
        for (int i = 0; i < 10; i++)
            spawn_particle(world, PARTICLE_FADE, world.gameRecord.exhaustColourGroup, 3, cx, cy, game_random_range(world.random, -25000, 25000),
                           -game_random_range(world.random, 70000, 140000));
        world.counters.scrollRequest = frame % 3 == 0;
        ripple_step(world);
        update_particles(world);
        terrain_scroll_step(world);
    }
    draw_playfield();
    draw_ship(world, screen);
    if (!save_picture_file(screen, path))
        std::printf("Could not save %s.\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    platform_headless(true);
    std::string program = argv[0];
    std::string data = program.substr(0, program.rfind('/') + 1) + "game";
    std::string shot;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--shot" && i + 1 < argc)
            shot = argv[++i];
        else
            data = arg;
    }
    // The picture is written where the caller stands, before we move into the data folder.
    if (!shot.empty()) {
        std::string why;
        const std::string whole = absolute_path(shot, why);
        if (whole.empty()) {
            std::fprintf(stderr, "%s: %s\n", shot.c_str(), why.c_str());
            return 2;
        }
        shot = whole;
    }
    if (chdir(data.c_str()) != 0)
        std::printf("No game data at %s: the background stays empty.\n", data.c_str());

    set_world_constants();
    create_screen();
    build_refraction_table();
    init_ship_shape();
    create_surfaces();
    build_particle_palette();
    reset_particle_pools(world);
    game_record_defaults(world.gameRecord);
    world.gameRecord.gameMode = GAME_MODE_CLASSIC;
    world.gameRecord.skill = SKILL_EASY;
    world.gameRecord.level = 3;
    world.gameRecord.timeLeft = 99;
    game_random_seed(world.random, 12345);
    effect_random_seed(world.random, 1, 2, 3);
    level_files_scan();
    load_background(world, 2);
    if (world.playfield.backgroundMode <= 1 || world.level.pairCount < 1)
        level_use_builtin_colours(world);
    new_landscape();

    const int frames = 2000;

    // 1. The spark update alone, with the pool full and the sparks digging through the landscape.
    double update_us = 0;
    for (int i = 0; i < frames; i++) {
        if (i % 200 == 0)
            new_landscape();
        fill_spark_pool();
        auto t = Clock::now();
        update_particles(world);
        update_us += micros_since(t);
    }

    // 2. One ripple step and the refraction with the whole field disturbed.
    double ripple_us = 0;
    for (int i = 0; i < frames; i++) {
        stir_whole_field();
        auto t = Clock::now();
        ripple_step(world);
        refract_background(world);
        ripple_us += micros_since(t);
    }

    // 3. A dense section far up the climb: 300 rectangles per pass.
    static TerrainSection section;
    double generate_us = 0;
    const int sections = 200;
    for (int i = 0; i < sections; i++) {
        auto t = Clock::now();
        generate_dense_section(world, 30, section);
        generate_us += micros_since(t);
    }

    // 4. A whole frame of world simulation and playfield drawing.
    double frame_us = 0;
    new_landscape();
    for (int i = 0; i < frames; i++) {
        if (i % 200 == 0)
            new_landscape();
        fill_spark_pool();
        stir_whole_field();
        auto t = Clock::now();
        ripple_step(world);
        update_particles(world);
        world.counters.scrollRequest = 1;
        terrain_scroll_step(world);
        draw_playfield();
        frame_us += micros_since(t);
    }

    std::printf("particle update, 2048 live sparks:          %8.1f us per frame\n", update_us / frames);
    std::printf("ripple step + refraction, whole field:      %8.1f us per frame\n", ripple_us / frames);
    std::printf("dense section 30:                           %8.1f us per section\n", generate_us / sections);
    std::printf("frame: simulation + playfield, 2048 sparks: %8.1f us per frame (target 500)\n", frame_us / frames);
    std::fflush(stdout);

    if (!shot.empty())
        save_look(shot);

    free_surfaces();
    return 0;
}
