// The world as a value: a snapshot put back plays on to the same pictures and the same end, and two
// worlds stepped in turn each go their own way.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "guard_games.h"
#include "pilot.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/new_game.h"
#include "render/surface.h"
#include "shell/frame.h"

namespace {

struct Ending {
    int32_t score = 0, height = 0, level = 0, lives = 0, state = 0;
    long frames = 0;
    bool operator==(const Ending& o) const
    {
        return score == o.score && height == o.height && level == o.level && lives == o.lives && state == o.state &&
               frames == o.frames;
    }
};

std::ostream& operator<<(std::ostream& out, const Ending& e)
{
    return out << "score " << e.score << " height " << e.height << " level " << e.level << " lives " << e.lives
               << " state " << e.state << " after " << e.frames << " frames";
}

bool playing_back()
{
    return in_game() && gameRecord.playMode == PLAY_MODE_PLAYBACK;
}

Ending ending(long frames)
{
    return {gameRecord.score, gameRecord.height, gameRecord.level, gameRecord.lives, screenState, frames};
}

void from_the_main_menu()
{
    release_all_keys();
    screenState = SCREEN_MAIN_MENU;
    menuPage = SCREEN_MAIN_MENU;
}

// Frames past the end of the replay that are still compared: the game-over screen over the last
// picture of play.
constexpr long AFTER_THE_END = 10;

class WorldValue : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The start-up seeds both streams from the clock; the guard's games need the same numbers.
        game_random_seed(0x5EED);
        effect_random_seed(101, 202, 303);
    }
};

class WorldSnapshots : public WorldValue, public ::testing::WithParamInterface<GameCase> {};

TEST_P(WorldSnapshots, PutBackAnywhereAndPlayOnToTheSamePicturesAndEnd)
{
    const GameCase& c = GetParam();
    record_guard_game(c, "game.rep");
    if (HasFatalFailure())
        return;

    // Straight through, keeping a snapshot before some frames: frame 0 is the starting picture.
    from_the_main_menu();
    ASSERT_EQ(start_replay("game.rep"), 1);
    draw_screen();
    const std::vector<long> at = {0, 1, 37, 400, 1000, 1777};
    std::map<long, World> snapshots;
    std::vector<uint64_t> hashes = {screen_hash()};
    long f = 0, after = 0;
    while (playing_back() || after < AFTER_THE_END) {
        if (!playing_back())
            after++;
        else if (std::find(at.begin(), at.end(), f) != at.end())
            snapshots.emplace(f, world);
        run_frame();
        f++;
        hashes.push_back(screen_hash());
    }
    const Ending straight = ending(f);
    ASSERT_GE(snapshots.size(), 4u) << "the game is long enough to take snapshots along it";

    // Later snapshots first, then earlier ones: none depends on where the world last was.
    for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
        SCOPED_TRACE("from frame " + std::to_string(it->first));
        world_put_back(it->second);
        long g = it->first, after_again = 0;
        while (playing_back() || after_again < AFTER_THE_END) {
            if (!playing_back())
                after_again++;
            run_frame();
            g++;
            ASSERT_LT(static_cast<size_t>(g), hashes.size());
            ASSERT_EQ(screen_hash(), hashes[static_cast<size_t>(g)]) << "frame " << g;
        }
        EXPECT_EQ(ending(g), straight);
    }
}

INSTANTIATE_TEST_SUITE_P(GuardGames, WorldSnapshots, ::testing::ValuesIn(GUARD_GAMES),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

// Each replay played alone, then both at once in one process: each world is stepped while it is
// the world, and set aside by swapping.
TEST_F(WorldValue, TwoWorldsSteppedInTurnEachReachTheirOwnEnd)
{
    const GameCase& a = GUARD_GAMES[0];
    const GameCase& b = GUARD_GAMES[3];
    record_guard_game(a, "a.rep");
    record_guard_game(b, "b.rep");
    if (HasFatalFailure())
        return;
    from_the_main_menu();
    const World menu = world;

    auto alone = [&](const char* file) {
        world_put_back(menu);
        EXPECT_EQ(start_replay(file), 1);
        long f = 0;
        while (playing_back()) {
            run_frame();
            f++;
        }
        return ending(f);
    };
    const Ending endA = alone("a.rep");
    const Ending endB = alone("b.rep");
    ASSERT_NE(endA.score, endB.score) << "two games that end apart";

    world_put_back(menu);
    ASSERT_EQ(start_replay("a.rep"), 1);
    World other = world;
    world_put_back(menu);
    ASSERT_EQ(start_replay("b.rep"), 1);
    // `world` is b, `other` is a.
    long framesA = 0, framesB = 0;
    bool aOn = true, bOn = true;
    for (long n = 0; (aOn || bOn) && n < 200000; n++) {
        if (bOn) {
            run_frame();
            framesB++;
            bOn = playing_back();
        }
        std::swap(world, other);
        if (aOn) {
            run_frame();
            framesA++;
            aOn = playing_back();
        }
        std::swap(world, other);
    }
    EXPECT_EQ(ending(framesB), endB);
    std::swap(world, other);
    EXPECT_EQ(ending(framesA), endA);
}

}  // namespace
