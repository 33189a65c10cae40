// The shared test fixture: SDL with dummy drivers, a fresh working directory holding the game data.
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/screen_state.h"
#include "core/world.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

TempWorkDir::TempWorkDir(bool link_data)
{
    // mkdtemp rewrites the XXXXXX in place and makes the folder, so the template must be a
    // writable array. The old folder is stored before the switch so the destructor can return to
    // it; data entries that do not exist are passed over.
    char tmpl[] = "/tmp/cliffhop-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr)
        throw std::runtime_error("mkdtemp failed");
    dir_ = made;
    old_cwd_ = fs::current_path().string();
    if (link_data) {
        for (const char* entry : {"Images", "font", "bscript", "sounds", "music", "musicdir.cfg", "demos"}) {
            fs::path target = fs::path(CLIFFHOP_GAME_DATA) / entry;
            if (fs::exists(target))
                fs::create_directory_symlink(target, fs::path(dir_) / entry);
        }
    }
    fs::current_path(dir_);
}

TempWorkDir::~TempWorkDir()
{
    std::error_code ec;
    // The error_code overloads keep the destructor from throwing. It leaves the folder before
    // removing it, and remove_all removes the links, not the data they point to.
    fs::current_path(old_cwd_, ec);
    fs::remove_all(dir_, ec);
}

void use_dummy_drivers()
{
    platform_headless(true);
}

void GameTest::SetUp()
{
    use_dummy_drivers();
    // The folder is made before startup, so everything the game reads and writes stays inside it.
    work = std::make_unique<TempWorkDir>();
    // A player who has flown through a line: no hint over their games, whose pictures the tests
    // compare with their replays'. The tests of the hint take the file away.
    write_file("hints.cfg", "line=passed\n");
    ASSERT_EQ(startup_game(), 0);
}

void GameTest::TearDown()
{
    // Keys are released before shutdown so the next test holds nothing; the folder goes last,
    // after shutdown's own writes.
    release_all_keys();
    shutdown_game();
    work.reset();
}

void set_key(Key key, bool down)
{
    set_key_held(key, down);
}

void run_frames(int n)
{
    for (int i = 0; i < n; i++)
        run_frame();
}

void skip_to_main_menu()
{
    run_frames(126);
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

long file_size(const std::string& path)
{
    std::error_code ec;
    // The error_code overload gives -1 instead of throwing.
    auto n = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long>(n);
}

void write_replay_file(const std::string& path, int32_t mode, const std::vector<std::pair<uint8_t, uint8_t>>& pairs,
                       bool default_gravity)
{
    // Value-initialised, so the gravities stay zero unless default_gravity is asked for. Pairs go
    // into one zero-filled block at 2i and 2i+1; pairs past its end are dropped, and the zeros
    // after the last pair end the list.
    ReplayHeader h{};
    h.format = 1;
    h.gameMode = mode;
    h.skill = SKILL_EASY;
    if (default_gravity) {
        h.particleGravityY = 2621;
        h.shipGravityY = 3276;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(replay_header_write(f, h));
    std::string block(REPLAY_BLOCK_BYTES, '\0');
    for (size_t i = 0; i < pairs.size() && 2 * i + 1 < block.size(); i++) {
        block[2 * i] = static_cast<char>(pairs[i].first);
        block[2 * i + 1] = static_cast<char>(pairs[i].second);
    }
    std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
}
