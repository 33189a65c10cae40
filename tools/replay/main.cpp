// cliffhop-replay: reads, verifies, benchmarks and renders replay files with the game's own code, headless.
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>


#include "audio/audio.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "frame/frame.h"
#include "game/new_game.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"
#include "shell/paths.h"
#include "shell/play_to_end.h"
#include "shell/startup.h"

#include "replay/replay_link.h"
#include "session.h"
#include "tool_options.h"
#ifndef CLIFFHOP_REPLAY_NO_VIDEO
#include "out_file.h"
#include "platform/net/game_id.h"
#include "platform/net/http_client.h"
#include "render.h"
#include "shot.h"
#include "world_commands.h"
#endif

namespace {

// Shown for --help and after any option error. The video commands appear only in builds that have
// them, matching the refusal in main.
const char* const USAGE =
    "usage: cliffhop-replay [--data DIR] COMMAND FILE... [OPTIONS] [--] [FILE...]\n"
    "Plays replays headless with the game's own code and data, where the game runs: the folder it\n"
    "is started in when that holds game data, else the player's folder. A FILE not found here is\n"
    "looked for in the player's folder (replay0, HiScore/cle01 ...).\n"
    "\n"
    "Options may come anywhere on the line; -- ends them, for a FILE whose name begins with -.\n"
    "\n"
    "  --data DIR        the game data folder to use instead of the one found\n"
    "  info FILE         the header in words, the number of pairs and frames recorded\n"
    "  verify FILE...    plays each file to its game over; prints the final score, height and\n"
    "                    frame count beside the recorded ones. Exit 0 when every file matches,\n"
    "                    1 on a mismatch, 2 when a file cannot be read\n"
    "  link FILE [--base URL]\n"
    "                    prints the link that plays the replay in the browser build: URL (by\n"
    "                    default " DEFAULT_LINK_BASE ", where scripts/web.sh's page is served\n"
    "                    by python3 -m http.server in build-web/) and the replay in it\n"
#ifndef CLIFFHOP_REPLAY_NO_VIDEO
    "  bench FILE... [--passes N]\n"
    "                    times frames of the game as it runs live: see cliffhop-replay bench --help\n"
    "  render FILE OUT [--scale N] [--from F] [--to F] [--captions]\n"
    "                    writes the game, with its sound, as a video: .webm (VP9, Opus), .mp4\n"
    "                    (H.264, AAC), .mkv (lossless FFV1, FLAC) or .gif (no sound). Pixels are\n"
    "                    scaled N times (3, up to 8); frames F count from 0, the replay's first\n"
    "                    picture, to the game over (inclusive). --captions adds the captions the\n"
    "                    game shows over its shipped climbs. Exit 2 when it cannot be made\n"
    "  shot FILE --at F OUT.png [--scale N]\n"
    "                    writes the picture of frame F (numbered as render numbers them) as a PNG,\n"
    "                    pixels scaled N times (1, up to 8): the same picture as that frame of a\n"
    "                    render. Exit 2 when it cannot be made\n"
    "  frame FILE --at F OUT.bmp\n"
    "                    writes the picture the game shows at frame F of the replay, with the\n"
    "                    replay's own lines (render and shot show a video's), as a BMP file\n"
    "  submit FILE... --server URL [--wait S] [--timeout S]\n"
    "                    sends each replay to the world table at URL (http:// or https://) and\n"
    "                    prints a line a file: the file, the game's id and its state, then its\n"
    "                    rank, or why it was refused or rejected. Waits up to S seconds (120)\n"
    "                    for each verdict; --wait 0 prints \"pending\" and goes on. A request\n"
    "                    gives up after --timeout seconds (20). Exit 0 when every file was taken\n"
    "                    (and, when waiting, verified), 1 when one was refused or rejected, 2\n"
    "                    when a file cannot be read, the server does not answer or gives no\n"
    "                    verdict in time\n"
    "  fetch ID --server URL [OUT] [--timeout S]\n"
    "                    downloads the world table's game ID (as submit prints it), checks that\n"
    "                    it is a replay and that ID is its SHA-256, and writes it to OUT (by\n"
    "                    default the first 12 digits of ID and .cliffhop-replay, here). Exit 2\n"
    "                    when it cannot be fetched or written\n"
#endif
    "  --help            this text\n"
    "  --version         the version of the game\n";

// An unknown code prints as "unknown", and command_info prints the number beside it.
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

// Reads at most size bytes and stops at the first NUL, so a name field that fills all its bytes
// without a terminator still prints. Bytes outside 32..126 become '?': the bytes A, B, 7 give
// "AB?".
std::string printable(const char* name, int size)
{
    std::string s;
    for (int i = 0; i < size && name[i] != '\0'; i++)
        s += (name[i] >= 32 && name[i] < 127) ? name[i] : '?';
    return s;
}

// Prints the header even for a game this program cannot play, and notes that at the end. The exit
// stays EXIT_MATCH, since the file was read.
int command_info(const std::string& path)
{
    RecordedReplay r;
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

// named[i] is false for a file that could not be named from where the tool was started (it was told).
int command_verify(const std::vector<std::string>& files, const std::vector<bool>& named)
{
    std::vector<RecordedReplay> recorded(files.size());
    std::vector<bool> readable(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        readable[i] = named[i] && read_recorded(files[i], recorded[i]);
        if (readable[i] && !replay_header_playable(recorded[i].header)) {
            std::fprintf(stderr, "cliffhop-replay: %s: mode %d, skill %d: not a game this program plays\n",
                         files[i].c_str(), recorded[i].header.gameMode, recorded[i].header.skill);
            readable[i] = false;
        }
    }
    silence_game_output();
    if (!start_game_code())
        return EXIT_UNREADABLE;

    // An unreadable file sets EXIT_UNREADABLE at any point, overriding an earlier mismatch. A
    // mismatch only replaces EXIT_MATCH. So files that mismatch and then fail to read exit with
    // EXIT_UNREADABLE.
    int result = EXIT_MATCH;
    for (size_t i = 0; i < files.size(); i++) {
        if (!readable[i]) {
            std::fprintf(out, "%s: UNREADABLE\n", files[i].c_str());
            result = EXIT_UNREADABLE;
            continue;
        }
        const RecordedReplay& r = recorded[i];
        // Each file is played through the game code to its end. A replay that never starts is
        // unreadable rather than a mismatch.
        const PlayedReplay p = play_replay_to_end(files[i]);
        if (!p.started) {
            std::fprintf(out, "%s: UNREADABLE (the replay did not start)\n", files[i].c_str());
            result = EXIT_UNREADABLE;
            continue;
        }
        // Prints both sides, played beside recorded, whether they match or not. It notes when the
        // recorded input ran out while the game was still in play.
        const bool match = played_as_recorded(p, r);
        std::fprintf(out, "%s: %s  score %d / %u  height %d / %d  frames %ld / %ld%s\n", files[i].c_str(),
                     match ? "OK" : "MISMATCH", p.score, r.header.score, p.height, r.header.height, p.frames,
                     r.frames, p.outOfInput ? "  (the input ended in play)" : "");
        if (!match && result == EXIT_MATCH)
            result = EXIT_MISMATCH;
    }
    std::fflush(out);
    stop_game_code();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    // An option error prints the message and the usage to stderr and exits with EXIT_UNREADABLE,
    // the same code as an unreadable file.
    const ToolOptions options = parse_tool_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "cliffhop-replay: %s\n%s", options.error.c_str(), USAGE);
        return EXIT_UNREADABLE;
    }
    if (options.help) {
#ifndef CLIFFHOP_REPLAY_NO_VIDEO
        // Help for bench prints its own longer text instead of the usage.
        if (options.command == "bench") {
            std::fputs(BENCH_HELP, stdout);
            return EXIT_MATCH;
        }
#endif
        std::fputs(USAGE, stdout);
        return EXIT_MATCH;
    }
    if (options.version) {
        std::printf("cliffhop-replay %s\n", PROGRAM_VERSION);
        return EXIT_MATCH;
    }
    // Set before any command starts the game code, so every command uses the same data folder.
    dataFolderOption = options.dataDir;
    std::vector<std::string> files = options.files;
    const std::string& command = options.command;
#ifdef CLIFFHOP_REPLAY_NO_VIDEO
    // A build without video runs only info, verify and link; every other command is refused here
    // before any name is resolved.
    if (command != "info" && command != "verify" && command != "link") {
        // submit and fetch too: the page sends and fetches games itself.
        std::fprintf(stderr, "cliffhop-replay: %s is not in this build (info, verify and link are)\n", command.c_str());
        return EXIT_UNREADABLE;
    }
#endif

    // Every name is made whole before the game moves to its folder; one that cannot be is refused.
    // (render, shot and frame name a replay and what they write: they make theirs whole below.)
    const bool pictures = command == "render" || command == "shot" || command == "frame" || command == "fetch";
    std::vector<bool> named(files.size());
    bool all_named = true;
    for (size_t i = 0; i < files.size() && !pictures; i++) {
        named[i] = resolve_file(files[i], files[i]);
        all_named = all_named && named[i];
    }
    // info and link use only the first name, and refuse if any given name failed to resolve.
    if (command == "info")
        return all_named ? command_info(files[0]) : EXIT_UNREADABLE;
    if (command == "link") {
        if (!all_named)
            return EXIT_UNREADABLE;
        const std::string& path = files[0];
        std::string problem;
        const std::string link = replay_link_for_file(path, options.linkBase, &problem);
        if (link.empty()) {
            std::fprintf(stderr, "cliffhop-replay: %s: %s\n", path.c_str(), problem.c_str());
            return EXIT_UNREADABLE;
        }
        std::printf("%s\n", link.c_str());
        return EXIT_MATCH;
    }
#ifndef CLIFFHOP_REPLAY_NO_VIDEO
    if (command == "bench")
        return all_named ? command_bench(files, options.passes) : EXIT_UNREADABLE;
    if (command == "submit" || command == "fetch") {
        // submit and fetch both need a usable server URL, and it is checked once for both.
        const std::string problem = http_url_problem(options.world.server);
        if (!problem.empty()) {
            std::fprintf(stderr, "cliffhop-replay: --server: %s\n", problem.c_str());
            return EXIT_UNREADABLE;
        }
    }
    if (command == "submit")
        return all_named ? command_submit(files, options.world) : EXIT_UNREADABLE;
    if (command == "fetch") {
        // The id goes into the request's path and the file's name: only an id's own digits.
        const std::string id = normal_game_id(files[0]);
        if (id.empty()) {
            std::fprintf(stderr, "cliffhop-replay: \"%s\" is no game id (64 hex digits, as submit prints it)\n",
                         files[0].c_str());
            return EXIT_UNREADABLE;
        }
        // Without an OUT, the name comes from fetch_default_name. Either way, target is resolved
        // within the start folder and checked by output_refusal before anything is fetched.
        std::string target = files.size() > 1 ? files[1] : fetch_default_name(id);
        if (!in_start_folder(target, target))
            return EXIT_UNREADABLE;
        const std::string refusal = output_refusal(target);
        if (!refusal.empty()) {
            std::fprintf(stderr, "cliffhop-replay: cannot write %s: %s\n", target.c_str(), refusal.c_str());
            return EXIT_UNREADABLE;
        }
        return command_fetch(id, target, options.world);
    }
    if (command == "bench-watch")
        return all_named ? command_bench_watch(files, options.budgetMiB) : EXIT_UNREADABLE;
    if (command == "render") {
        // A copy, so resolving can rewrite the replay and output paths in it.
        RenderRequest request = options.render;
        // The video goes where the tool was started, wherever the replay was found.
        if (!resolve_file(request.replay, request.replay) || !in_start_folder(request.out, request.out) ||
            !render_can_start(request))
            return EXIT_UNREADABLE;
        silence_game_output();
        if (!start_game_code())
            return EXIT_UNREADABLE;
        int result = render_replay(request, out);
        stop_game_code();
        // After stop_game_code, the default action is restored and the same signal raised, so the
        // process ends by that signal and not by a return code.
        if (result == RENDER_STOPPED) {
            // Stopped by a signal, the tool ends by it, so a shell loop around it stops too.
            std::signal(renderStopSignal, SIG_DFL);
            std::raise(renderStopSignal);
        }
        return result;
    }
    if (command == "shot" || command == "frame") {
        ShotRequest request = options.shot;
        if (!resolve_file(request.replay, request.replay) || !in_start_folder(request.out, request.out))
            return EXIT_UNREADABLE;
        // The output is checked before the game code starts, so a refused target costs no
        // start-up.
        const std::string refusal = output_refusal(request.out);
        if (!refusal.empty()) {
            std::fprintf(stderr, "cliffhop-replay: cannot write %s: %s\n", request.out.c_str(), refusal.c_str());
            return EXIT_UNREADABLE;
        }
        silence_game_output();
        if (!start_game_code())
            return EXIT_UNREADABLE;
        // shot writes a scaled PNG through shot_replay; frame writes the replay's own picture
        // through render_frame_picture.
        const int result = command == "shot" ? shot_replay(request, out)
                                             : render_frame_picture(request.replay, request.at, request.out);
        stop_game_code();
        return result;
    }
#endif
    // Any command not handled above, including verify itself, ends up here.
    return command_verify(files, named);
}
