// The guard's six games as replay files, for checking other builds of the game against this one.
//
// With CLIFFHOP_GUARD_REPLAYS=DIR in the environment the games are recorded into DIR (the browser
// build's check, tests/web/run.sh, plays them with its own replay tool); without it there is
// nothing to do here.
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "guard_games.h"
#include "core/random.h"
#include "shell/main_loop.h"

namespace {

class GuardReplays : public GameTest {};

TEST_F(GuardReplays, WrittenWhereAsked)
{
    const char* dir = std::getenv("CLIFFHOP_GUARD_REPLAYS");
    if (dir == nullptr || *dir == '\0')
        GTEST_SKIP() << "CLIFFHOP_GUARD_REPLAYS names no folder";
    for (const GameCase& c : GUARD_GAMES) {
        // As the guard starts them: the clock's seeds would give other landscapes.
        game_random_seed(world.random, 0x5EED);
        effect_random_seed(world.random, 101, 202, 303);
        record_guard_game(c, std::string(dir) + "/" + c.name);
        ASSERT_FALSE(HasFatalFailure()) << c.name;
        EXPECT_GT(file_size(std::string(dir) + "/" + c.name), 52) << c.name;
    }
}

}  // namespace
