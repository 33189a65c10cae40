// What the replay tool's commands share: reading a replay file and running the game code headless.
#include "session.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/audio.h"
#include "core/files.h"
#include "core/folder_lock.h"
#include "platform/platform.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "shell/paths.h"
#include "shell/startup.h"

FILE* out = stdout;
std::string dataFolderOption;

bool read_recorded(const std::string& path, RecordedReplay& r)
{
    if (replay_read_recorded(path, r))
        return true;
    FILE* f = open_regular_file(path);
    if (f == nullptr) {
        std::fprintf(stderr, "cliffhop-replay: cannot open %s (no such regular file)\n", path.c_str());
        return false;
    }
    std::fclose(f);
    std::fprintf(stderr, "cliffhop-replay: %s: too short for a replay header\n", path.c_str());
    return false;
}

void silence_game_output()
{
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null_fd = open("/dev/null", O_WRONLY);
    if (saved < 0 || null_fd < 0)
        return;
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
    FILE* f = fdopen(saved, "w");
    if (f != nullptr)
        out = f;
}

namespace {
// The start-up makes the high-score folder where it runs; the tool leaves the folder as it found it.
bool made_high_score_dir = false;
}  // namespace

bool in_start_folder(const std::string& name, std::string& path)
{
    std::string why;
    const std::string whole = absolute_path(name, why);
    if (whole.empty()) {
        std::fprintf(stderr, "cliffhop-replay: %s: %s\n", name.c_str(), why.c_str());
        return false;
    }
    path = whole;
    return true;
}

bool resolve_file(const std::string& name, std::string& path)
{
    if (name.empty() || name[0] == '/' || access(name.c_str(), F_OK) == 0)
        return in_start_folder(name, path);
    const std::string player = player_folder();
    if (!player.empty() && access((player + "/" + name).c_str(), F_OK) == 0) {
        path = player + "/" + name;
        return true;
    }
    return in_start_folder(name, path);
}

bool start_game_code()
{
    platform_headless(false);
    std::string why;
    // The player's folder is the game's: its data links stay pointed where the game left them.
    if (enter_game_folder(dataFolderOption, why, DataLinks::Keep) != 1) {
        std::fprintf(stderr, "cliffhop-replay: %s\n", why.c_str());
        return false;
    }
    struct stat st {};
    made_high_score_dir = stat(HIGH_SCORE_DIR, &st) != 0;
    if (startup_game() != 0) {
        std::fprintf(stderr, "cliffhop-replay: the game could not start (no video mode)\n");
        return false;
    }
    // The start-up finished what it may under the folder's lock; the tool writes nothing there,
    // and a game started while it plays must find the folder free.
    release_folder_lock();
    return true;
}

void stop_game_code()
{
    // Not the game's own shutdown: the tool must not write a settings file into the folder.
    stop_audio();
    close_game_font();
    free_surfaces();
    platform_stop();
    // The folder is taken away only under the lock: a game started while the tool played has the
    // lock, and saves its table entries there.
    if (made_high_score_dir && take_folder_lock() == FOLDER_LOCK_HELD) {
        rmdir(HIGH_SCORE_DIR);   // only ever removes it empty
        release_folder_lock();
    }
}

