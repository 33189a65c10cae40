// cliffhop-replay: reads, verifies, benchmarks and renders replay files with the game's own code, headless.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <SDL.h>

#include "audio/audio.h"
#include "core/files.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "shell/command_line.h"
#include "shell/frame.h"
#include "shell/paths.h"
#include "shell/startup.h"

#include "render.h"

namespace {

constexpr int EXIT_MATCH = 0;
constexpr int EXIT_MISMATCH = 1;
constexpr int EXIT_UNREADABLE = 2;
// No recorded game comes near this; it only keeps a broken build from spinning for ever.
constexpr long FRAME_LIMIT = 20000000;

// Results go here; the game's own chatter on standard output is sent to /dev/null.
FILE* out = stdout;

const char* const USAGE =
    "usage: cliffhop-replay [--data DIR] COMMAND FILE...\n"
    "Plays replays headless with the game's own code and data, where the game runs: the folder it\n"
    "is started in when that holds game data, else the player's folder. A FILE not found here is\n"
    "looked for in the player's folder (replay0, HiScore/cle01 ...).\n"
    "\n"
    "  --data DIR        the game data folder to use instead of the one found\n"
    "  info FILE         the header in words, the number of pairs and frames recorded\n"
    "  verify FILE...    plays each file to its game over; prints the final score, height and\n"
    "                    frame count beside the recorded ones. Exit 0 when every file matches,\n"
    "                    1 on a mismatch, 2 when a file cannot be read\n"
    "  bench FILE [--passes N]\n"
    "                    plays the file N times (5) as fast as it can; frames per second, and\n"
    "                    the median and slowest frame, each frame timed by its fastest pass\n"
    "  render FILE OUT [--scale N] [--from F] [--to F]\n"
    "                    writes the game, with its sound, as a video: .webm (VP9, Opus), .mp4\n"
    "                    (H.264, AAC), .mkv (lossless FFV1, FLAC) or .gif (no sound). Pixels are\n"
    "                    scaled N times (3, up to 8); frames F count from 0, the replay's first\n"
    "                    picture, to the game over (inclusive). Exit 2 when it cannot be made\n"
    "  --help            this text\n"
    "  --version         the version of the game\n";

struct Recorded {
    ReplayHeader header{};
    long pairs = 0;    // pairs up to the end of the input
    long frames = 0;   // frames those pairs cover
    long blocks = 0;
    long bytes = 0;
};

// Header and input of a replay file; false (with a message) when it cannot be read.
bool read_recorded(const std::string& path, Recorded& r)
{
    FILE* f = open_regular_file(path);
    if (f == nullptr) {
        std::fprintf(stderr, "cliffhop-replay: cannot open %s (no such regular file)\n", path.c_str());
        return false;
    }
    if (!replay_header_read(f, r.header)) {
        std::fprintf(stderr, "cliffhop-replay: %s: too short for a replay header\n", path.c_str());
        std::fclose(f);
        return false;
    }
    r.bytes = REPLAY_HEADER_BYTES;
    std::vector<uint8_t> block(REPLAY_BLOCK_BYTES);
    for (;;) {
        size_t n = std::fread(block.data(), 1, block.size(), f);
        r.bytes += static_cast<long>(n);
        if (n == 0)
            break;
        r.blocks++;
        // As the game reads it: the input ends at the first pair with count 0 (the padding).
        bool ended = false;
        for (size_t i = 0; i + 1 < n && !ended; i += 2) {
            ended = block[i] == 0;
            if (!ended) {
                r.pairs++;
                r.frames += block[i];
            }
        }
        if (ended || n < block.size())
            break;
    }
    std::fclose(f);
    return true;
}

const char* mode_name(int32_t mode)
{
    switch (mode) {
    case GAME_MODE_CLASSIC: return "Classic";
    case GAME_MODE_ARCADE: return "Arcade";
    case GAME_MODE_ADRENALINE: return "Adrenaline";
    default: return "unknown";
    }
}

const char* skill_name(int32_t skill)
{
    switch (skill) {
    case SKILL_EASY: return "Easy";
    case SKILL_HARD: return "Hard";
    default: return "unknown";
    }
}

const char* state_name(int32_t state)
{
    switch (state) {
    case SCREEN_PLAYING: return "playing";
    case SCREEN_SHIP_LOST: return "ship lost";
    case SCREEN_GAME_OVER: return "game over";
    case SCREEN_MAIN_MENU: return "main menu";
    case SCREEN_HIGH_SCORES: return "high scores";
    default: return "other";
    }
}

std::string printable(const char* name, int size)
{
    std::string s;
    for (int i = 0; i < size && name[i] != '\0'; i++)
        s += (name[i] >= 32 && name[i] < 127) ? name[i] : '?';
    return s;
}

int command_info(const std::string& path)
{
    Recorded r;
    if (!read_recorded(path, r))
        return EXIT_UNREADABLE;
    const ReplayHeader& h = r.header;
    std::fprintf(out, "file:               %s (%ld bytes, %ld input block%s)\n", path.c_str(), r.bytes, r.blocks,
                 r.blocks == 1 ? "" : "s");
    std::fprintf(out, "format:             %d\n", h.format);
    std::fprintf(out, "seed:               %u\n", h.seed);
    std::fprintf(out, "final score:        %u\n", h.score);
    std::fprintf(out, "final height:       %d\n", h.height);
    std::fprintf(out, "player name:        \"%s\"\n", printable(h.name, 8).c_str());
    std::fprintf(out, "game mode:          %s (%d)\n", mode_name(h.gameMode), h.gameMode);
    std::fprintf(out, "skill:              %s (%d)\n", skill_name(h.skill), h.skill);
    std::fprintf(out, "particle gravity:   x %d, y %d (16.16)\n", h.particleGravityX, h.particleGravityY);
    std::fprintf(out, "ship gravity:       x %d, y %d (16.16)\n", h.shipGravityX, h.shipGravityY);
    std::fprintf(out, "spare setting:      %d\n", h.spareSetting);
    std::fprintf(out, "pairs recorded:     %ld\n", r.pairs);
    std::fprintf(out, "frames recorded:    %ld\n", r.frames);
    if (!replay_header_playable(h))
        std::fprintf(out, "playable:           no (the game has no such mode or skill)\n");
    return EXIT_MATCH;
}

// The game code prints progress lines on standard output: keep them out of the tool's own.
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

// The start-up makes the high-score folder where it runs; the tool leaves the folder as it found it.
bool made_high_score_dir = false;
std::string data_option;   // --data DIR

// The name as seen from the folder the tool was started in, before the game moves elsewhere.
std::string in_start_folder(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return name;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + name : name;
}

// A file named from the folder the tool was started in is that one; a name that is not there is
// looked for in the player's folder, where the game keeps its replays.
std::string resolve_file(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return name;
    std::string player = player_folder();
    if (access(name.c_str(), F_OK) != 0 && !player.empty() && access((player + "/" + name).c_str(), F_OK) == 0)
        return player + "/" + name;
    return in_start_folder(name);
}

bool start_game_code()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string why;
    if (enter_game_folder(data_option, why) != 1) {
        std::fprintf(stderr, "cliffhop-replay: %s\n", why.c_str());
        return false;
    }
    struct stat st {};
    made_high_score_dir = stat(HIGH_SCORE_DIR, &st) != 0;
    if (startup_game() != 0) {
        std::fprintf(stderr, "cliffhop-replay: the game could not start (no video mode)\n");
        return false;
    }
    return true;
}

void stop_game_code()
{
    // Not the game's own shutdown: the tool must not write a settings file into the folder.
    stop_audio();
    free_surfaces();
    SDL_Quit();
    if (made_high_score_dir)
        rmdir(HIGH_SCORE_DIR);   // only ever removes it empty
}

struct Played {
    bool started = false;
    int32_t score = 0;
    int32_t height = 0;
    long frames = 0;           // frames of play: each consumed one frame of input
    long total_frames = 0;     // every frame run, ship-lost frames included
    bool out_of_input = false;
    std::vector<double> frame_ms;
    std::vector<int32_t> state_before;   // screen state each timed frame began in
    std::vector<int32_t> state_after;
};

// Plays one replay exactly as the menus start it: the starting frame, then run_frame until
// the playback is over.
Played play(const std::string& path, bool timed)
{
    Played p;
    screenState = SCREEN_MAIN_MENU;
    menuPage = SCREEN_MAIN_MENU;
    paused = 0;
    gameRecord.playMode = PLAY_MODE_RECORD;

    SDL_Flip(screen);
    if (start_replay(path) != 1)
        return p;
    p.started = true;
    draw_screen();

    using Clock = std::chrono::steady_clock;
    while (gameRecord.playMode == PLAY_MODE_PLAYBACK &&
           (screenState == SCREEN_PLAYING || screenState == SCREEN_SHIP_LOST) && p.total_frames < FRAME_LIMIT) {
        bool playing = screenState == SCREEN_PLAYING;
        Clock::time_point t0;
        if (timed)
            t0 = Clock::now();
        run_frame();
        if (timed) {
            p.frame_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            p.state_before.push_back(playing ? SCREEN_PLAYING : SCREEN_SHIP_LOST);
            p.state_after.push_back(screenState);
        }
        p.total_frames++;
        if (playing)
            p.frames++;
        if (playing && gameRecord.playMode == PLAY_MODE_RECORD && screenState == SCREEN_MAIN_MENU)
            p.out_of_input = true;
    }
    p.score = gameRecord.score;
    p.height = gameRecord.height;
    // Leave no playback open for the next file.
    if (gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback();
        gameRecord.playMode = PLAY_MODE_RECORD;
    }
    if (p.out_of_input)
        p.frames--;   // the frame that found no input flew nothing
    return p;
}

int command_verify(const std::vector<std::string>& files)
{
    std::vector<Recorded> recorded(files.size());
    std::vector<bool> readable(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        readable[i] = read_recorded(files[i], recorded[i]);
        if (readable[i] && !replay_header_playable(recorded[i].header)) {
            std::fprintf(stderr, "cliffhop-replay: %s: mode %d, skill %d: not a game this program plays\n",
                         files[i].c_str(), recorded[i].header.gameMode, recorded[i].header.skill);
            readable[i] = false;
        }
    }
    silence_game_output();
    if (!start_game_code())
        return EXIT_UNREADABLE;

    int result = EXIT_MATCH;
    for (size_t i = 0; i < files.size(); i++) {
        if (!readable[i]) {
            std::fprintf(out, "%s: UNREADABLE\n", files[i].c_str());
            result = EXIT_UNREADABLE;
            continue;
        }
        const Recorded& r = recorded[i];
        Played p = play(files[i], false);
        if (!p.started) {
            std::fprintf(out, "%s: UNREADABLE (the replay did not start)\n", files[i].c_str());
            result = EXIT_UNREADABLE;
            continue;
        }
        // A game quit in play has no game over: its replay ends with its input, and it matches
        // when it got there with the recorded score, height and frame count.
        bool match = p.score == static_cast<int32_t>(r.header.score) && p.height == r.header.height &&
                     p.frames == r.frames;
        std::fprintf(out, "%s: %s  score %d / %u  height %d / %d  frames %ld / %ld%s\n", files[i].c_str(),
                     match ? "OK" : "MISMATCH", p.score, r.header.score, p.height, r.header.height, p.frames,
                     r.frames, p.out_of_input ? "  (the input ended in play)" : "");
        if (!match && result == EXIT_MATCH)
            result = EXIT_MISMATCH;
    }
    std::fflush(out);
    stop_game_code();
    return result;
}

int command_bench(const std::string& path, int passes)
{
    Recorded r;
    if (!read_recorded(path, r))
        return EXIT_UNREADABLE;
    if (!replay_header_playable(r.header)) {
        std::fprintf(stderr, "cliffhop-replay: %s: not a game this program plays\n", path.c_str());
        return EXIT_UNREADABLE;
    }
    silence_game_output();
    if (!start_game_code())
        return EXIT_UNREADABLE;
    // Every pass plays the same frames, so a frame's least time over the passes is its own cost
    // without the other processes that shared the machine in some pass.
    Played best;
    double best_total = 0;
    std::vector<double> least;
    for (int pass = 0; pass < passes; pass++) {
        Played p = play(path, true);
        if (!p.started || p.frame_ms.empty()) {
            stop_game_code();
            std::fprintf(out, "%s: the replay did not start\n", path.c_str());
            std::fflush(out);
            return EXIT_UNREADABLE;
        }
        double total = 0;
        for (double ms : p.frame_ms)
            total += ms;
        if (pass == 0) {
            least = p.frame_ms;
        } else if (p.frame_ms.size() == least.size()) {
            for (size_t i = 0; i < least.size(); i++)
                least[i] = std::min(least[i], p.frame_ms[i]);
        }
        if (pass == 0 || total < best_total) {
            best_total = total;
            best = p;
        }
    }
    stop_game_code();

    std::vector<double> sorted = least;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted.size() % 2 == 1 ? sorted[sorted.size() / 2]
                                           : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::fprintf(out, "%s: %ld frames; fastest of %d passes %.1f ms: %.0f frames per second\n", path.c_str(),
                 best.total_frames, passes, best_total,
                 best_total > 0 ? 1000.0 * static_cast<double>(best.total_frames) / best_total : 0.0);
    std::fprintf(out, "each frame's least time over the passes (simulation and drawing):\n");
    std::fprintf(out, "median frame %.4f ms, slowest frame %.4f ms\n", median, sorted.back());
    // Where the time goes: the slowest frames, with the screen states they went between.
    std::vector<size_t> order(least.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return least[x] > least[y]; });
    for (size_t k = 0; k < order.size() && k < 5; k++) {
        size_t i = order[k];
        std::fprintf(out, "  frame %zu: %.4f ms, %s -> %s\n", i + 1, least[i], state_name(best.state_before[i]),
                     state_name(best.state_after[i]));
    }
    std::fflush(out);
    return EXIT_MATCH;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0].rfind("--data", 0) == 0) {
        bool joined = args[0].rfind("--data=", 0) == 0;
        data_option = joined ? args[0].substr(7) : (args.size() > 1 ? args[1] : "");
        args.erase(args.begin(), args.begin() + (joined || args.size() < 2 ? 1 : 2));
        if (data_option.empty()) {
            std::fprintf(stderr, "cliffhop-replay: --data needs a folder\n%s", USAGE);
            return EXIT_UNREADABLE;
        }
    }
    if (args.empty()) {
        std::fputs(USAGE, stderr);
        return EXIT_UNREADABLE;
    }
    const std::string& command = args[0];
    std::vector<std::string> files(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(USAGE, stdout);
        return EXIT_MATCH;
    }
    if (command == "--version") {
        std::printf("cliffhop-replay %s\n", PROGRAM_VERSION);
        return EXIT_MATCH;
    }

    if (command == "info") {
        if (files.size() != 1) {
            std::fprintf(stderr, "cliffhop-replay: info takes one replay file\n%s", USAGE);
            return EXIT_UNREADABLE;
        }
        return command_info(resolve_file(files[0]));
    }
    if (command == "bench") {
        int passes = 5;
        if (files.size() == 3 && files[1] == "--passes") {
            passes = std::atoi(files[2].c_str());
            files.resize(1);
        }
        if (files.size() != 1 || passes < 1 || passes > 1000) {
            std::fprintf(stderr, "cliffhop-replay: bench takes one replay file and --passes 1..1000\n%s", USAGE);
            return EXIT_UNREADABLE;
        }
        return command_bench(resolve_file(files[0]), passes);
    }
    if (command == "render") {
        RenderRequest request;
        std::string problem;
        if (!parse_render_args(files, request, problem)) {
            std::fprintf(stderr, "cliffhop-replay: %s\n%s", problem.c_str(), USAGE);
            return EXIT_UNREADABLE;
        }
        // The video goes where the tool was started, wherever the replay was found.
        request.replay = resolve_file(request.replay);
        request.out = in_start_folder(request.out);
        if (!render_can_start(request))
            return EXIT_UNREADABLE;
        silence_game_output();
        if (!start_game_code())
            return EXIT_UNREADABLE;
        int result = render_replay(request, out);
        stop_game_code();
        if (result == RENDER_STOPPED) {
            // Stopped by a signal, the tool ends by it, so a shell loop around it stops too.
            std::signal(renderStopSignal, SIG_DFL);
            std::raise(renderStopSignal);
        }
        return result;
    }
    if (command == "verify") {
        if (files.empty()) {
            std::fprintf(stderr, "cliffhop-replay: verify needs at least one replay file\n%s", USAGE);
            return EXIT_UNREADABLE;
        }
        for (std::string& file : files)
            file = resolve_file(file);
        return command_verify(files);
    }
    std::fprintf(stderr, "cliffhop-replay: unknown command \"%s\"\n%s", command.c_str(), USAGE);
    return EXIT_UNREADABLE;
}
