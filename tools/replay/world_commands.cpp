// cliffhop-replay's world table commands: send games to a server and fetch its games' replays.
#include "world_commands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/files.h"
#include "out_file.h"
#include "platform/net/game_id.h"
#include "platform/net/world_api.h"
#include "replay/replay.h"
#include "session.h"

namespace {

using Clock = std::chrono::steady_clock;

HttpLimits limits_of(const WorldOptions& o)
{
    HttpLimits l;
    l.totalMs = o.timeoutSeconds * 1000;
    l.connectMs = l.totalMs < 5000 ? l.totalMs : 5000;
    return l;
}

// A failed call in words: the server's reason, or why no answer came.
std::string call_words(const WorldCall& call)
{
    if (call.status == 0)
        return "no answer: " + call.error;
    return call.error + " (HTTP " + std::to_string(call.status) + ")";
}

// The game's place in its table in words; "" when the table does not show it (yet).
std::string rank_words(const WorldOptions& o, const WorldGame& g)
{
    int64_t rank = 0;
    bool among_all = false;
    if (!world_call_ok(world_rank(o.server, g, limits_of(o), rank, among_all)) || rank == 0)
        return "";
    return "rank " + std::to_string(rank) + " of " + g.mode + " " + g.skill +
           (among_all ? " among every game (the name has a better one)" : "");
}

// Asks for the game's state until it is no longer pending or the deadline passes.
WorldCall wait_for_verdict(const WorldOptions& o, WorldGame& g)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(o.waitSeconds);
    std::chrono::milliseconds pause(100);
    for (;;) {
        WorldGame now;
        const WorldCall call = world_game(o.server, g.id, limits_of(o), now);
        if (!world_call_ok(call))
            return call;
        g = now;
        if (g.state != "pending" || Clock::now() + pause > deadline)
            return call;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

int submit_one(const std::string& file, const WorldOptions& o)
{
    std::string bytes;
    const int err = read_file_whole(file, bytes, WORLD_REPLAY_BYTES_MAX);
    if (err != 0) {
        std::fprintf(out, "%s: not sent: %s\n", file.c_str(),
                     err == EFBIG ? "longer than any replay the table takes" : std::strerror(err));
        return EXIT_UNREADABLE;
    }
    WorldGame g;
    WorldCall call = world_send(o.server, bytes, limits_of(o), g);
    if (!world_call_ok(call)) {
        // Refused only when the server said no to this file; no answer, a busy or a failing server
        // leave the game unsent, for another try.
        const bool refused = call.status >= 400 && call.status < 500 && call.status != 429;
        std::fprintf(out, "%s: %s: %s\n", file.c_str(), refused ? "refused" : "not sent", call_words(call).c_str());
        return refused ? EXIT_MISMATCH : EXIT_UNREADABLE;
    }
    if (o.waitSeconds > 0 && g.state == "pending") {
        call = wait_for_verdict(o, g);
        if (!world_call_ok(call)) {
            std::fprintf(out, "%s: %s pending: %s\n", file.c_str(), g.id.c_str(), call_words(call).c_str());
            return EXIT_UNREADABLE;
        }
    }
    std::string words;
    if (g.state == "verified") {
        const std::string rank = rank_words(o, g);
        words = (rank.empty() ? "" : rank + ", ") + "score " + std::to_string(g.score) + ", height " +
                std::to_string(g.height);
    } else if (g.state == "rejected") {
        words = g.reason;
    } else if (o.waitSeconds > 0) {
        words = "no verdict within " + std::to_string(o.waitSeconds) + " s";
    }
    std::fprintf(out, "%s: %s %s%s%s\n", file.c_str(), g.id.c_str(), g.state.c_str(), words.empty() ? "" : ": ",
                 words.c_str());
    if (g.state == "rejected")
        return EXIT_MISMATCH;
    if (g.state == "pending" && o.waitSeconds > 0)
        return EXIT_UNREADABLE;
    return EXIT_MATCH;
}

// The bytes written beside OUT, checked as a replay there, then put in OUT's place.
bool write_fetched(const std::string& bytes, const std::string& path, std::string& error)
{
    std::string temp;
    if (!make_temp_beside(path, temp, error))
        return false;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    const bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f == nullptr || std::fclose(f) != 0 || !written) {
        error = std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    RecordedReplay r;
    if (!replay_read_recorded(temp, r) || !replay_header_playable(r.header)) {
        error = "the server's file is no replay this program plays";
        std::remove(temp.c_str());
        return false;
    }
    return finish_output(temp, path, error);
}

}  // namespace

int command_submit(const std::vector<std::string>& files, const WorldOptions& o)
{
    int result = EXIT_MATCH;
    for (const std::string& file : files) {
        const int r = submit_one(file, o);
        std::fflush(out);
        // The worst answer wins: cannot tell (2) over refused (1) over taken (0).
        if (r > result)
            result = r;
    }
    return result;
}

std::string fetch_default_name(const std::string& id)
{
    return id.substr(0, 12) + ".cliffhop-replay";
}

int command_fetch(const std::string& id, const std::string& out_path, const WorldOptions& o)
{
    std::string bytes;
    const WorldCall call = world_replay(o.server, id, limits_of(o), bytes);
    if (!world_call_ok(call)) {
        std::fprintf(stderr, "cliffhop-replay: %s: %s\n", id.c_str(), call_words(call).c_str());
        return EXIT_UNREADABLE;
    }
    std::string error;
    if (!write_fetched(bytes, out_path, error)) {
        std::fprintf(stderr, "cliffhop-replay: cannot write %s: %s\n", out_path.c_str(), error.c_str());
        return EXIT_UNREADABLE;
    }
    std::fprintf(out, "%s: %s (%zu bytes)\n", id.c_str(), out_path.c_str(), bytes.size());
    return EXIT_MATCH;
}
