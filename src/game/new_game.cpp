// Setting up a new game, live or replayed.
#include "game/new_game.h"

#include "audio/audio.h"
#include "core/files.h"
#include "core/world.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "render/playfield.h"
#include "replay/replay.h"
#include "terrain/terrain.h"

namespace {

constexpr int32_t SPEED_LIMIT_NORMAL = 98304;       // 1.5
constexpr int32_t SPEED_LIMIT_ADRENALINE = 147456;  // 2.25

}  // namespace

void start_new_game(int32_t mode)
{
    recorderRestart = 1;
    gameRecord.gameMode = mode;
    gameRecord.lives = mode == GAME_MODE_CLASSIC ? 1 : 3;
    gameRecord.speedLimit = mode == GAME_MODE_ADRENALINE ? SPEED_LIMIT_ADRENALINE : SPEED_LIMIT_NORMAL;
    gameRecord.height = 0;
    gameRecord.level = 1;
    gameRecord.timeLeft = 99;
    gameRecord.score = 0;

    secondTimer = 60;
    replay_block_pos = 0;
    inputRunLength = 0;
    inputByte = 0;
    lastInputByte = 0;

    screenState = SCREEN_STARTING;
    // A save that failed is told on the game-over screen of the game it belongs to, no later one.
    clear_save_problem();
    // The game stream is seeded here, before anything of the new game draws from it.
    if (gameRecord.playMode == PLAY_MODE_RECORD)
        replay_begin_recording();

    load_background(effect_random_range(2, 8));
    place_ship_for_start();
    terrain_start(1);
    ripple_reset();
    reset_particle_pools();
    play_sound(5);
    play_random_music();
}

void start_replayed_game()
{
    if (gameRecord.gameMode >= GAME_MODE_CLASSIC && gameRecord.gameMode <= GAME_MODE_ADRENALINE)
        start_new_game(gameRecord.gameMode);
    else
        recorderRestart = 1;
}

int start_replay(const std::string& path)
{
    world.replay.demo = false;
    replay_path = path;
    if (replay_file_exists(path) == 0)
        return 0;
    // A file too short to hold a header, or whose mode or skill the game does not have,
    // starts nothing and changes nothing: the menu stays as it is, live play stays recorded.
    ReplayHeader header{};
    if (!replay_load_header(path, header) || !replay_header_playable(header))
        return 0;

    gameRecord.playMode = PLAY_MODE_PLAYBACK;
    savedSkill = gameRecord.skill;
    replay_hold_player_settings();
    replay_read(0, 1);
    replay_read(1, 0);
    start_replayed_game();
    inputLatch = 1;
    play_sound(5);
    return 1;
}
