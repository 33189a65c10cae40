// Damaged, hostile and odd files in the game's folder, met by the real programs: each ends as it
// should, says what it should, hangs on nothing and leaves every file it found as it was.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

// What a folder entry is, and what it holds: a file its bytes, a link its target.
struct Entry {
    fs::file_type type;
    std::string data;
    bool operator==(const Entry& o) const { return type == o.type && data == o.data; }
};
using Snapshot = std::map<std::string, Entry>;

void take_snapshot(const fs::path& top, const fs::path& dir, Snapshot& s)
{
    // Links (the game data among them) are recorded, never followed.
    for (const auto& e : fs::directory_iterator(dir)) {
        const fs::file_type type = fs::symlink_status(e.path()).type();
        std::string data;
        if (type == fs::file_type::regular)
            data = read_file(e.path().string());
        else if (type == fs::file_type::symlink)
            data = fs::read_symlink(e.path()).string();
        else if (type == fs::file_type::directory)
            take_snapshot(top, e.path(), s);
        s[e.path().lexically_relative(top).string()] = {type, data};
    }
}

Snapshot snapshot(const fs::path& dir)
{
    Snapshot s;
    take_snapshot(dir, dir, s);
    return s;
}

struct Ran {
    int status = -1;   // exit status, or -1 when the program did not end by itself
    bool hung = false;
    std::string output;   // standard output and standard error
};

// Runs a program of the build in dir. With a signal, the game is given it once its start-up
// has printed its second line and `settle` has passed; the program must then end by itself.
Ran run_program(const std::string& dir, const std::vector<std::string>& args, int signal, double settle)
{
    const std::string out_path = dir + ".out";
    Ran r;
    pid_t pid = fork();
    if (pid == 0) {
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    using Clock = std::chrono::steady_clock;
    // Generous: these bound a hang, they time nothing.
    const auto limit = Clock::now() + std::chrono::seconds(60);
    int wstatus = 0;
    bool ended = false;
    auto poll_end = [&] {
        ended = ended || waitpid(pid, &wstatus, WNOHANG) == pid;
        return ended;
    };
    if (signal != 0) {
        while (Clock::now() < limit && read_file(out_path).find("Serial Cable") == std::string::npos && !poll_end())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        if (!poll_end())
            kill(pid, signal);
    }
    while (Clock::now() < limit && !poll_end())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        r.hung = true;
    } else if (WIFEXITED(wstatus)) {
        r.status = WEXITSTATUS(wstatus);
    }
    r.output = read_file(out_path);
    fs::remove(out_path);
    return r;
}

// A short game recorded by the game itself: Classic, flown to the right into the side of the
// screen. It replays to the same end under any level script and any music.
const std::string& recorded_game()
{
    static std::string bytes;
    if (!bytes.empty())
        return bytes;
    use_dummy_drivers();
    TempWorkDir work;
    if (startup_game() != 0)
        return bytes;
    start_new_game(world, GAME_MODE_CLASSIC, ticks_ms());
    set_key(KEY_X, true);
    set_key(KEY_RIGHT, true);
    for (int i = 0; i < 5000 && (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST); i++)
        run_frame();
    release_all_keys();
    shutdown_game();
    bytes = read_file("replay0");
    return bytes;
}

void put_le32_at(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string default_settings()
{
    GameRecord r;
    game_record_defaults(r);
    GameRecordBytes b = game_record_to_bytes(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

enum class Program { Game, VerifyReplay0, VerifyFifo };

struct Row {
    const char* damage;
    std::function<void()> make;   // arranges the damage in the game's folder
    Program program;
    int signal;                   // for the game: how it is asked to end
    double settle;                // seconds the game runs before that
    int status;
    const char* message;          // a line the program prints; nullptr: nothing required
    bool settings_sound;          // the game may write its settings over the file found
    std::vector<std::string> may_go;   // names the game may remove (links planted under its working names)
    std::function<void()> check;  // anything more to see afterwards, run in the folder
};

const char* const UNREADABLE_SETTINGS =
    "Couldn't read Cliffhop.cfg: playing with the default settings and leaving the file as it is.";

void expect_default_volumes_saved()
{
    const std::string cfg = read_file("Cliffhop.cfg");
    ASSERT_EQ(cfg.size(), 100u);
    EXPECT_EQ(cfg.substr(44, 4), std::string("\x40\0\x40\0", 4)) << "both volumes at 64";
    EXPECT_EQ(cfg.substr(84, 4), default_settings().substr(84, 4)) << "the ship's gravity";
}

}  // namespace

TEST(DamagedFiles, EachIsMetAsItShouldBeAndNothingFoundIsChanged)
{
    const std::string build = CLIFFHOP_BUILD_DIR;
    ASSERT_GT(file_size(build + "/cliffhop"), 0) << "the game is not built";
    ASSERT_GT(file_size(build + "/cliffhop-replay"), 0) << "the replay tool is not built";
    const std::string replay = recorded_game();
    ASSERT_GE(replay.size(), 1052u);

    const std::vector<Row> rows = {
        {"no settings file: a first start", [] {}, Program::Game, SIGTERM, 0.2, 0, nullptr, true, {},
         expect_default_volumes_saved},
        {"an empty settings file", [] { write_file("Cliffhop.cfg", ""); }, Program::Game, SIGTERM, 0.2, 0, nullptr,
         true, {}, expect_default_volumes_saved},
        {"a settings file cut short after the skill",
         [] { write_file("Cliffhop.cfg", default_settings().substr(0, 44)); }, Program::Game, SIGTERM, 0.2, 0,
         nullptr, true, {}, expect_default_volumes_saved},
        {"a settings file that is a dangling link", [] { fs::create_symlink("gone", "Cliffhop.cfg"); }, Program::Game,
         SIGTERM, 0.2, 0, UNREADABLE_SETTINGS, false, {}, nullptr},
        {"a settings file that is a link loop", [] { fs::create_symlink("Cliffhop.cfg", "Cliffhop.cfg"); },
         Program::Game, SIGTERM, 0.2, 0, UNREADABLE_SETTINGS, false, {}, nullptr},
        {"a settings file that is a FIFO", [] { ASSERT_EQ(mkfifo("Cliffhop.cfg", 0644), 0); }, Program::Game, SIGTERM,
         0.2, 0, UNREADABLE_SETTINGS, false, {}, nullptr},
        {"a settings file that is a folder", [] { fs::create_directory("Cliffhop.cfg"); }, Program::Game, SIGTERM, 0.2,
         0, UNREADABLE_SETTINGS, false, {}, nullptr},
        {"a settings file without read permission",
         [] {
             write_file("Cliffhop.cfg", default_settings());
             fs::permissions("Cliffhop.cfg", fs::perms::owner_write);
         },
         Program::Game, SIGTERM, 0.2, 0, UNREADABLE_SETTINGS, false, {}, nullptr},
        // The menus' sparkles fall under it from the first frame of the main menu on.
        {"a particle gravity near 2^31 in the settings file",
         [] {
             std::string cfg = default_settings();
             put_le32_at(cfg, 72, 0x7FFFFFF0u);
             put_le32_at(cfg, 76, 0x7FFFFFF0u);
             write_file("Cliffhop.cfg", cfg);
         },
         Program::Game, SIGTERM, 4.0, 0, nullptr, true, {}, nullptr},
        {"a link to replay0 planted where the new settings file goes",
         [] {
             write_file("replay0", "a replay the link points at");
             fs::create_symlink("replay0", "Cliffhop.cfg.new");
         },
         Program::Game, SIGTERM, 0.2, 0, nullptr, true, {"Cliffhop.cfg.new"}, nullptr},
        {"a musicdir.cfg whose folder name holds a NUL byte",
         [] {
             fs::remove("musicdir.cfg");
             write_file("musicdir.cfg", std::string("mus\0ic\n", 7));
         },
         Program::Game, SIGTERM, 0.2, 0,
         "musicdir.cfg names no usable folder (it holds a NUL byte): playing music from music.", true, {}, nullptr},
        {"a musicdir.cfg that is a FIFO",
         [] {
             fs::remove("musicdir.cfg");
             ASSERT_EQ(mkfifo("musicdir.cfg", 0644), 0);
         },
         Program::Game, SIGTERM, 0.2, 0, nullptr, true, {}, nullptr},
        {"the terminal closed (SIGHUP)", [] {}, Program::Game, SIGHUP, 0.2, 0, nullptr, true, {},
         [] { EXPECT_EQ(file_size("Cliffhop.cfg"), 100); }},
        {"a FIFO named like the only level script",
         [] {
             fs::remove("bscript");
             fs::create_directory("bscript");
             ASSERT_EQ(mkfifo("bscript/fifo.lev", 0644), 0);
         },
         Program::VerifyReplay0, 0, 0, 0, "replay0: OK", false, {}, nullptr},
        {"a FIFO named like the only track",
         [] {
             fs::remove("musicdir.cfg");
             write_file("musicdir.cfg", "songs\n");
             fs::create_directory("songs");
             ASSERT_EQ(mkfifo("songs/a.ogg", 0644), 0);
         },
         Program::VerifyReplay0, 0, 0, 0, "replay0: OK", false, {}, nullptr},
        {"a FIFO named like a replay", [] { ASSERT_EQ(mkfifo("replay3", 0644), 0); }, Program::VerifyFifo, 0, 0, 2,
         "replay3 (no such regular file)", false, {}, nullptr},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        if (std::string(row.damage).find("permission") != std::string::npos && geteuid() == 0) {
            std::printf("skipped as the superuser, who reads whatever the permissions say: %s\n", row.damage);
            continue;
        }
        TempWorkDir work;
        const std::string dir = work.path();
        if (row.program == Program::VerifyReplay0)
            write_file("replay0", replay);
        row.make();
        if (::testing::Test::HasFatalFailure())
            return;
        const Snapshot before = snapshot(dir);

        std::vector<std::string> args;
        if (row.program == Program::Game)
            args = {build + "/cliffhop"};
        else
            args = {build + "/cliffhop-replay", "verify", row.program == Program::VerifyFifo ? "replay3" : "replay0"};
        const Ran ran = run_program(dir, args, row.signal, row.settle);

        EXPECT_FALSE(ran.hung) << ran.output;
        EXPECT_EQ(ran.status, row.status) << ran.output;
        if (row.message != nullptr) {
            EXPECT_NE(ran.output.find(row.message), std::string::npos) << ran.output;
        }
        const Snapshot after = snapshot(dir);
        for (const auto& [name, entry] : before) {
            if (name == "Cliffhop.cfg" && row.settings_sound)
                continue;
            bool may_go = false;
            for (const std::string& n : row.may_go)
                may_go = may_go || n == name;
            if (may_go && after.count(name) == 0)
                continue;
            auto found = after.find(name);
            EXPECT_TRUE(found != after.end() && found->second == entry) << name << " changed or went";
        }
        if (row.check)
            row.check();
    }
}
