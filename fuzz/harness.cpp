// Shared by the fuzz targets: the game brought up once, headless, in a folder of its own.
#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

#include "core/random.h"
#include "core/screen_state.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "terrain/level_script.h"

namespace fs = std::filesystem;

namespace {

std::string sandbox;

void remove_sandbox()
{
    std::error_code ec;
    fs::current_path("/", ec);
    if (!sandbox.empty())
        fs::remove_all(sandbox, ec);
}

}  // namespace

void fuzz_start_game()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // TMPDIR may name a folder in memory: the game syncs what it saves, at every input.
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/cliffhop-fuzz-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr)
        fuzz_fail("no temporary folder");
    sandbox = tmpl;
    std::atexit(remove_sandbox);
    for (const char* entry : {"Images", "font", "bscript", "sounds", "music", "musicdir.cfg"}) {
        const fs::path target = fs::path(CLIFFHOP_GAME_DATA) / entry;
        if (fs::exists(target))
            fs::create_symlink(target, fs::path(sandbox) / entry);
    }
    fs::current_path(sandbox);
    // The game reports every level script it reads: at thousands of inputs a second that is noise.
    std::fflush(stdout);
    int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        ::close(null_fd);
    }
    if (startup_game() != 0)
        fuzz_fail("the game could not start");
}

void fuzz_own_folder(const std::string& name)
{
    const fs::path data = fs::path(CLIFFHOP_GAME_DATA) / name;
    fs::remove(name);
    fs::create_directory(name);
    if (fs::is_directory(data))
        for (const auto& e : fs::directory_iterator(data))
            fs::create_symlink(e.path(), fs::path(name) / e.path().filename());
}

void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size)
{
    ::unlink(path.c_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void fuzz_write_file(const std::string& path, const std::string& bytes)
{
    fuzz_write_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string fuzz_read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void fuzz_reset_between_inputs()
{
    effect_random_seed(world.random, 1, 2, 3);
    game_random_seed(world.random, 4);
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.menuCursor = 0;
    world.screen.inputLatch = 1;
    world.screen.paused = 0;
    quitRequested = 0;
    level_use_builtin_colours(world);
}

void fuzz_run_frames(int n)
{
    for (int i = 0; i < n; i++)
        run_frame();
}

void fuzz_fail(const char* what)
{
    std::fprintf(stderr, "cliffhop fuzz: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// Every target starts the same way; libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_game();
    return 0;
}
