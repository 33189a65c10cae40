// Finding the game data and the player's folder: the folder is made, the data linked into it, and
// nothing the player put there is replaced.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "shell/command_line.h"
#include "shell/paths.h"

namespace fs = std::filesystem;

namespace {

// Compile-time path to the real game data; the tests use it as a folder that `holds_game_data`
// accepts and as the target every new player link must lead to.
const std::string game_data = CLIFFHOP_GAME_DATA;

// Returns the text stored in the link, not a resolved path, so tests can tell a link to a
// symlinked folder from one to its canonical path. A non-link gives a marker string that matches
// no real path, so the test fails instead of throwing; a failed read gives an empty string because
// the error code is swallowed.
std::string link_target(const fs::path& p)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p)) ? fs::read_symlink(p, ec).string() : std::string("(not a link)");
}

// A copy of the game data that is only the two things that make a folder a data folder, plus the
// entries a test needs.
std::string small_data_folder(const std::string& at)
{
    // `Images/Title.bmp` plus a `font` folder is exactly what the `holds_game_data` test below
    // checks for; `bscript` is added so the link-mending tests have a third data entry to work
    // with.
    fs::create_directories(at + "/Images");
    fs::create_directories(at + "/font");
    fs::create_directories(at + "/bscript");
    write_file(at + "/Images/Title.bmp", "BM");
    return at;
}

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    // Restored in the destructor, so it is kept as a copy rather than as the `const char*` passed
    // in.
    std::string name;
    // Recorded before anything is changed, so the destructor knows whether to restore or remove
    // the variable.
    bool had;
    std::string old;
    ScopedEnv(const char* n, const char* value) : name(n), had(std::getenv(n) != nullptr)
    {
        // Copied into a `std::string` at once, because the pointer `getenv` returns may no longer
        // be valid after the `setenv` below.
        if (had)
            old = std::getenv(n);
        // A null value means the variable is removed for the test, which is not the same as
        // setting it to an empty string.
        if (value != nullptr)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    // If the variable did not exist before, it is removed again, so later tests in the same
    // process see it unset.
    ~ScopedEnv()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

}  // namespace

TEST(Paths, PlayerFolderFollowsXdgDataHomeThenHome)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    // An absolute XDG_DATA_HOME wins and gets `/cliffhop` appended. If it is unset, empty or
    // relative, HOME plus `/.local/share/cliffhop` is used. An empty result means no folder can be
    // chosen, which happens when HOME is relative or unset.
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/cliffhop"},
        {nullptr, "/home/me", "/home/me/.local/share/cliffhop"},
        {"", "/home/me", "/home/me/.local/share/cliffhop"},
        // a relative XDG_DATA_HOME is invalid and ignored, and so is a relative HOME
        {"relative/data", "/home/me", "/home/me/.local/share/cliffhop"},
        {nullptr, "home/me", ""},
        {nullptr, nullptr, ""},
    };
    // The message prints "unset" for null values so that the null and empty-string cases are told
    // apart in a failure.
    for (const Case& c : cases)
        EXPECT_EQ(player_folder_from(c.xdg, c.home), c.folder)
            << "XDG_DATA_HOME " << (c.xdg ? c.xdg : "unset") << ", HOME " << (c.home ? c.home : "unset");
}

TEST(Paths, AFolderHoldsGameDataWithTheTitlePictureAndAFontFolder)
{
    TempWorkDir work(false);
    EXPECT_EQ(holds_game_data(game_data), 1);
    // An empty folder is not data; the steps below add the two required entries one at a time.
    EXPECT_EQ(holds_game_data(work.path()), 0);
    fs::create_directories(work.path() + "/Images");
    write_file(work.path() + "/Images/Title.bmp", "BM");
    EXPECT_EQ(holds_game_data(work.path()), 0) << "no font folder";
    fs::create_directories(work.path() + "/font");
    EXPECT_EQ(holds_game_data(work.path()), 1);
}

TEST(Paths, PlayerFolderIsMadeWithALinkToEveryDataEntry)
{
    TempWorkDir work(false);
    // None of the folders in this path exist yet, so `prepare_player_folder` has to create the
    // whole chain of parents.
    std::string player = work.path() + "/home/.local/share/cliffhop";
    std::string why;
    ASSERT_EQ(prepare_player_folder(player, game_data, why), 1) << why;
    // Each link must store `game_data` plus the entry name exactly as given, not a resolved form
    // of that path.
    for (const char* entry : {"Images", "font", "bscript", "sounds", "music", "musicdir.cfg"})
        EXPECT_EQ(link_target(player + "/" + entry), game_data + "/" + entry) << entry;
    // Masking with `perms::all` drops the special bits, so this checks that a parent folder made
    // along the way is open to its owner only (0700).
    EXPECT_EQ(fs::status(work.path() + "/home/.local").permissions() & fs::perms::all, fs::perms::owner_all);
    // Only links: the player's settings, replays and high scores are the game's to write.
    for (const auto& item : fs::directory_iterator(player))
        EXPECT_TRUE(fs::is_symlink(item.symlink_status())) << item.path();

    // A second start finds everything in place and leaves the links as they are.
    struct stat before {}, after {};
    // `lstat` reads the link itself rather than its target, so the same inode before and after
    // shows the link was not removed and made again.
    ASSERT_EQ(lstat((player + "/Images").c_str(), &before), 0);
    ASSERT_EQ(prepare_player_folder(player, game_data, why), 1) << why;
    ASSERT_EQ(lstat((player + "/Images").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// A tool reading the player's games (the replay tool) reads the data where the links lead: it
// never re-points them at the data beside itself, only mends a link that leads nowhere and adds
// the missing ones.
TEST(Paths, AToolLeavesThePlayersDataLinksAsTheyAre)
{
    TempWorkDir work(false);
    std::string installed = small_data_folder(work.path() + "/usr/share/games/cliffhop");
    // Two data folders exist: the player's links lead to the installed one, and the build folder
    // is the one passed in; `create_directories` on the existing `bscript` does nothing.
    std::string build = small_data_folder(work.path() + "/build/game");
    fs::create_directories(build + "/sounds");
    fs::create_directories(build + "/bscript");
    std::string player = work.path() + "/player";
    fs::create_directories(player);
    fs::create_symlink(installed + "/Images", player + "/Images");
    fs::create_symlink(installed + "/font", player + "/font");
    // A dangling link: its target does not exist anywhere.
    fs::create_symlink("/gone/build/game/bscript", player + "/bscript");

    std::string why;
    // With `DataLinks::Keep`, working links stay on the installed data, the dangling `bscript` is
    // pointed at the data passed in, and the absent `sounds` is added there.
    ASSERT_EQ(prepare_player_folder(player, build, why, DataLinks::Keep), 1) << why;
    EXPECT_EQ(link_target(player + "/Images"), installed + "/Images");
    EXPECT_EQ(link_target(player + "/font"), installed + "/font");
    EXPECT_EQ(link_target(player + "/bscript"), build + "/bscript");
    EXPECT_EQ(link_target(player + "/sounds"), build + "/sounds");
    // The game itself points them at the data it runs on.
    ASSERT_EQ(prepare_player_folder(player, build, why), 1) << why;
    EXPECT_EQ(link_target(player + "/Images"), build + "/Images");
}

TEST(Paths, WhatThePlayerPutThereStaysAndOldDataLinksArePointedAtTheNewData)
{
    TempWorkDir work(false);
    std::string old_data = small_data_folder(work.path() + "/old-build/game");
    std::string data = small_data_folder(work.path() + "/new/share/games/cliffhop");
    fs::create_directories(data + "/music");
    fs::create_directories(data + "/sounds");
    write_file(data + "/musicdir.cfg", "music\n");
    std::string my_music = work.path() + "/my-songs";
    fs::create_directories(my_music);
    std::string player = work.path() + "/player";
    // A real folder and a regular file of the player's own share names with data entries, and both
    // must survive untouched.
    fs::create_directories(player + "/sounds");
    write_file(player + "/sounds/mine.wav", "RIFF");
    write_file(player + "/musicdir.cfg", "/home/me/songs\n");
    fs::create_symlink(my_music, player + "/music");                       // the player's own link
    fs::create_symlink(old_data + "/Images", player + "/Images");          // left by an older build
    fs::create_symlink("/gone/build/game/bscript", player + "/bscript");   // its data removed since
    // This link leads into old data but to `Images`, not to `font`, so it is not taken for a data
    // link and keeps its target.
    fs::create_symlink(old_data + "/Images", player + "/font");            // not a data entry's link

    std::string why;
    ASSERT_EQ(prepare_player_folder(player, data, why), 1) << why;
    EXPECT_EQ(link_target(player + "/Images"), data + "/Images");
    EXPECT_EQ(link_target(player + "/bscript"), data + "/bscript");
    EXPECT_EQ(link_target(player + "/music"), my_music);
    EXPECT_EQ(link_target(player + "/font"), old_data + "/Images");
    EXPECT_EQ(read_file(player + "/musicdir.cfg"), "/home/me/songs\n");
    EXPECT_EQ(read_file(player + "/sounds/mine.wav"), "RIFF");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(player + "/sounds")));
    // The player folder started with no entry whose name begins with a dot, so any such entry here
    // was created by the call.
    for (const auto& item : fs::directory_iterator(player))
        EXPECT_NE(item.path().filename().string()[0], '.') << "left behind: " << item.path();
}

TEST(Paths, APlayerFolderThatCannotBeMadeIsReported)
{
    TempWorkDir work(false);
    // A regular file where a folder is needed makes creating `share/cliffhop` fail, and the
    // message must name the blocking path.
    write_file(work.path() + "/share", "a file where a folder should be");
    std::string why;
    EXPECT_EQ(prepare_player_folder(work.path() + "/share/cliffhop", game_data, why), 0);
    EXPECT_NE(why.find(work.path() + "/share"), std::string::npos) << why;
}

TEST(Paths, StartedInADataFolderTheGameStaysThere)
{
    TempWorkDir work(false);
    small_data_folder(work.path());
    ScopedEnv xdg("XDG_DATA_HOME", (work.path() + "/xdg").c_str());
    std::string why;
    // An empty argument means no data folder was named. The current folder holds data, so the game
    // stays in it and no player folder is made under XDG_DATA_HOME.
    ASSERT_EQ(enter_game_folder("", why), 1) << why;
    EXPECT_EQ(fs::current_path().string(), work.path());
    EXPECT_FALSE(fs::exists(work.path() + "/xdg"));
}

TEST(Paths, DataNamedOnTheCommandLineIsLinkedIntoThePlayersFolder)
{
    TempWorkDir work(false);
    ScopedEnv xdg("XDG_DATA_HOME", (work.path() + "/xdg").c_str());
    // Named relative to the folder the game was started in.
    fs::create_directories(work.path() + "/elsewhere");
    // The named data is reached through a symlink, and from a different folder than the one that
    // contains it.
    fs::create_symlink(game_data, work.path() + "/data");
    fs::current_path(work.path() + "/elsewhere");
    std::string why;
    // `../data` resolves against the current folder. The game then moves into the player folder,
    // and its links lead to the canonical data path, with the `data` symlink resolved.
    ASSERT_EQ(enter_game_folder("../data", why), 1) << why;
    std::string player = work.path() + "/xdg/cliffhop";
    EXPECT_EQ(fs::current_path().string(), player);
    EXPECT_EQ(link_target(player + "/Images"), fs::canonical(game_data).string() + "/Images");
    // The player folder counts as data through its links.
    EXPECT_EQ(holds_game_data("."), 1);
}

TEST(Paths, DataNamedOnTheCommandLineMustBeGameData)
{
    TempWorkDir work(false);
    small_data_folder(work.path() + "/here");
    fs::current_path(work.path() + "/here");
    ScopedEnv xdg("XDG_DATA_HOME", (work.path() + "/xdg").c_str());
    // One folder exists but is not data, and one does not exist. Both are refused, and each
    // message names the folder that was given.
    for (const std::string& dir : {work.path(), work.path() + "/missing"}) {
        std::string why;
        EXPECT_EQ(enter_game_folder(dir, why), 0) << dir;
        EXPECT_NE(why.find(dir), std::string::npos) << why;
    }
    EXPECT_EQ(fs::current_path().string(), work.path() + "/here");
    // A refused start neither changes the current folder nor creates the player's folder.
    EXPECT_FALSE(fs::exists(work.path() + "/xdg")) << "a failed start made the player's folder";
}

TEST(CommandLine, OptionsAndMistakes)
{
    struct Case {
        std::vector<const char*> args;
        std::string data;
        bool help;
        bool version;
        std::string error;   // a part of the message, or empty for none
    };
    // An empty value after `--data=` is an error like a missing one. For unknown options and extra
    // words, the message quotes the word at fault; with two stray words that is the second.
    const Case cases[] = {
        {{}, "", false, false, ""},
        {{"--data", "/opt/game"}, "/opt/game", false, false, ""},
        {{"--data=rel/game"}, "rel/game", false, false, ""},
        {{"--help"}, "", true, false, ""},
        {{"-h"}, "", true, false, ""},
        {{"--version"}, "", false, true, ""},
        {{"--data"}, "", false, false, "--data needs a folder"},
        {{"--data="}, "", false, false, "--data needs a folder"},
        {{"--fullscreen-ish"}, "", false, false, "\"--fullscreen-ish\""},
        {{"stray", "second"}, "", false, false, "\"second\""},
    };
    for (const Case& c : cases) {
        // `argv[0]` is the program name, as `main` receives it, so options start at index 1.
        std::vector<char*> argv = {const_cast<char*>("cliffhop")};
        std::string shown;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            shown += std::string(" ") + a;
        }
        CommandLine got = parse_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(got.dataDir, c.data) << shown;
        EXPECT_EQ(got.help, c.help) << shown;
        EXPECT_EQ(got.version, c.version) << shown;
        // A case with no expected error requires the message to be exactly empty; otherwise the
        // message only has to contain the given text.
        if (c.error.empty())
            EXPECT_EQ(got.error, "") << shown;
        else
            EXPECT_NE(got.error.find(c.error), std::string::npos) << shown << ": " << got.error;
    }
}
