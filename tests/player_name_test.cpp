// The name a player who never typed one gets: the login name in the keyboard's letters.
#include <cstring>
#include <string>
#include <pwd.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/world.h"
#include "shell/player_name.h"
#include "shell/settings.h"
#include "shell/main_loop.h"

TEST(PlayerName, LoginNamesBecomeWhatTheKeyboardCouldType)
{
    const struct {
        const char* login;
        const char* name;
    } cases[] = {
        {"root", "ROOT"},
        {"jean-luc", "JEAN-LUC"},
        {"john.smith", "JOHNSMIT"},        // the dot is not on the keyboard; eight letters at most
        {"alexandrina", "ALEXANDR"},
        {"user_01", "USER"},
        {"Ab Cd", "ABCD"},                 // a blank would only pad the name
        {"\xc3\xa9mile", "MILE"},          // letters outside A..Z are dropped, not mangled
        {"1000", "PLAYER"},                // a login with no letters still names the player
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyboard_name_for_login(c.login), c.name) << c.login;
}

TEST(PlayerName, ABlankNameInTheSettingsTakesTheLoginNameAndATypedOneStays)
{
    // The account database comes first; $USER only stands in where it has no entry.
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr) {
        ASSERT_EQ(login_name(), entry->pw_name);
    }
    const std::string expected = keyboard_name_for_login(login_name());
    EXPECT_EQ(expected.empty(), login_name().empty());

    const struct {
        const char* stored;
        std::string loaded;
    } cases[] = {{"", expected}, {"ZAPHOD", "ZAPHOD"}, {" ", " "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        TempWorkDir work(false);
        GameRecord r;
        game_record_defaults(r);
        std::strcpy(r.playerName, c.stored);
        GameRecordBytes bytes = game_record_to_bytes(r);
        write_file(SETTINGS_FILE_NAME, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

        load_settings();
        EXPECT_EQ(std::string(world.gameRecord.playerName), c.loaded);
        for (size_t i = c.loaded.size(); i < sizeof world.gameRecord.playerName; i++)
            EXPECT_EQ(world.gameRecord.playerName[i], '\0') << i;
    }
}
