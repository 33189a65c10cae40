// The screen guard's games and the screen hash.
#include "guard_games.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "menu/name_entry.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

// There is one case per mode and skill. The name is also the replay file name used by the guard's
// recordings, the seed starts the pilot's generator, and maxFrames caps the flight.
const GameCase GUARD_GAMES[6] = {
    {"classic_easy", GAME_MODE_CLASSIC, SKILL_EASY, 28, 2600},
    {"classic_hard", GAME_MODE_CLASSIC, SKILL_HARD, 21, 2200},
    {"arcade_easy", GAME_MODE_ARCADE, SKILL_EASY, 30, 2400},
    {"arcade_hard", GAME_MODE_ARCADE, SKILL_HARD, 21, 2000},
    {"adrenaline_easy", GAME_MODE_ADRENALINE, SKILL_EASY, 30, 2000},
    {"adrenaline_hard", GAME_MODE_ADRENALINE, SKILL_HARD, 32, 1800},
};

uint64_t screen_hash()
{
    // This is FNV-1a with the 64-bit offset basis. Each step folds two 16-bit pixels, as one
    // 32-bit value, into the hash and then multiplies by the 64-bit FNV prime. Because x steps by
    // 2 and reads row[x + 1], the screen width must be even.
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < screen.height; y++) {
        const uint16_t* row = picture_row(screen, y);
        for (int x = 0; x < screen.width; x += 2)
            h = (h ^ (row[x] | static_cast<uint64_t>(row[x + 1]) << 16)) * 1099511628211ull;
    }
    return h;
}

void fly_guard_game(const GameCase& c, Outcome& live)
{
    // Seeding the pilot's generator from the case makes the same case fly the same way every time.
    Pilot pilot{std::mt19937(c.seed)};
    pilot.maxFrames = c.maxFrames;
    pilot.careful = true;
    world.gameRecord.bombEnabled = 1;
    world.gameRecord.bombCount = 60;
    pilot.play(live, 6);
}

void leave_the_game_end()
{
    // A game that earned a place waits 30 frames, accepts the name with Return, waits again, and
    // leaves the table with Space.
    if (world.screen.screenState == SCREEN_NAME_ENTRY) {
        // The game earned a place: the name is asked for, then the table shows the entry.
        run_frames(30);
        name_entry_key(world, KeyPress{KEY_RETURN, 0, false});
        run_frames(30);
        tap(KEY_SPACE);
    } else {
        run_frames(60);
        // The high-score table is left with Space and the game-over screen with X.
        tap(world.screen.screenState == SCREEN_HIGH_SCORES ? KEY_SPACE : KEY_X);
    }
    run_frames(20);
}

void record_guard_game(const GameCase& c, const std::string& path)
{
    skip_to_main_menu();
    // The game is recorded into slot 3, whose file is copied to path once the game is back at the
    // menu.
    world.gameRecord.recordSlot = 3;
    start_seeded_live_game(c.seed, c.mode, c.skill);
    // A failed ASSERT inside a helper returns only from that helper, so the caller checks and
    // stops here.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    Outcome live;
    fly_guard_game(c, live);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    leave_the_game_end();
    write_file(path, read_file(replay_slot_name(world.gameRecord.recordSlot)));
    release_all_keys();
}
