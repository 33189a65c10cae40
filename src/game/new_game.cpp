// Setting up a new game, live or replayed.
#include "game/new_game.h"

#include "audio/audio.h"
#include "core/files.h"
#include "core/game_modes.h"
#include "core/world.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "render/playfield.h"
#include "replay/replay.h"
#include "terrain/terrain.h"

void start_new_game(World& world, int32_t mode, uint32_t clock_ms)
{
    world.counters.recorderRestart = true;
    const GameModeInfo* rules = game_mode_info(mode);
    world.gameRecord.gameMode = mode;
    world.gameRecord.lives = rules != nullptr ? rules->lives : 3;
    world.gameRecord.speedLimit = rules != nullptr ? rules->speedLimit : GAME_MODES[0].speedLimit;
    world.gameRecord.height = 0;
    world.gameRecord.level = 1;
    world.gameRecord.timeLeft = 99;
    world.gameRecord.score = 0;

    world.counters.secondTimer = 60;
    world.replay.blockPos = 0;
    world.counters.inputRunLength = 0;
    world.counters.inputByte = 0;
    world.counters.lastInputByte = 0;

    world.screen.screenState = SCREEN_STARTING;
    // The game stream is seeded here, before anything of the new game draws from it.
    if (world.gameRecord.playMode == PLAY_MODE_RECORD) {
        // A save that failed is told on the game-over screen of the game it belongs to, no later
        // one. Only a live game saves anything.
        clear_save_problem();
        replay_begin_recording(world, clock_ms);
    }

    load_background(world, effect_random_range(world.random, 2, 8));
    place_ship_for_start(world);
    terrain_start(world, 1);
    ripple_reset(world);
    reset_particle_pools(world);
    world_sound(world, SOUND_MENU_CHOOSE);
    play_random_music(world);
}

void start_replayed_game(World& world)
{
    if (game_mode_info(world.gameRecord.gameMode) != nullptr)
        start_new_game(world, world.gameRecord.gameMode, 0);
    else
        world.counters.recorderRestart = true;
}

bool start_replay(World& world, const std::string& path)
{
    world.replay.demo = false;
    world.replay.captionStage = 0;
    world.replay.captionLevel = 0;
    world.replay.path = path;
    // Read once: the worlds that play it share these bytes, and nothing reads the file again.
    ReplayBytes bytes = replay_bytes_from_file(path);
    // A file too short to hold a header, or whose mode or skill the game does not have,
    // starts nothing and changes nothing: the menu stays as it is, live play stays recorded.
    ReplayHeader header{};
    if (!bytes || !replay_header_from_bytes(bytes->data(), bytes->size(), header) || !replay_header_playable(header))
        return false;

    world.gameRecord.playMode = PLAY_MODE_PLAYBACK;
    world.counters.savedSkill = world.gameRecord.skill;
    replay_hold_player_settings(world);
    replay_begin_playback(world, std::move(bytes), true);
    start_replayed_game(world);
    world.screen.inputLatch = true;
    world_sound(world, SOUND_MENU_CHOOSE);
    return true;
}
