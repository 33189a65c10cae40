// The world table's HTTP API as the desktop uses it: send a game, ask for its verdict, read a table, fetch a replay.
#include "platform/net/world_api.h"

#include <nlohmann/json.hpp>

#include "platform/net/game_id.h"

using json = nlohmann::json;

namespace {

// The answers' JSON is small; a table page of 1000 rows is well under this.
constexpr size_t JSON_BYTES_MAX = 1024 * 1024;

HttpLimits json_limits(const HttpLimits& limits)
{
    // The caller's times and cancel flag stand, but the body is capped at JSON_BYTES_MAX whatever
    // maxBytes the caller gave.
    HttpLimits l = limits;
    l.maxBytes = JSON_BYTES_MAX;
    return l;
}

std::string text_of(const json& j, const char* key)
{
    const auto it = j.find(key);
    // A missing key or a value of another type reads as "", so a malformed field cannot throw.
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

int64_t number_of(const json& j, const char* key)
{
    const auto it = j.find(key);
    // Only integers count: a missing key, a string or a value such as 1.5 reads as 0.
    return it != j.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// The answer's JSON object in `j`, or the call's error: the server's own reason for a refusal.
WorldCall parse_answer(const HttpReply& a, json& j)
{
    WorldCall call;
    call.status = a.status;
    if (!a.error.empty()) {
        call.error = a.error;
        return call;
    }
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which the
    // object test below refuses.
    j = json::parse(a.body, nullptr, false);
    if (!j.is_object()) {
        call.error = "the server's answer (HTTP " + std::to_string(a.status) + ") is not the world table's";
        // A 2xx answer that is not the table's JSON is treated as no answer. A refusal such as a
        // 502 page keeps its status.
        if (a.status >= 200 && a.status < 300)
            call.status = 0;
        return call;
    }
    if (a.status < 200 || a.status >= 300) {
        // A refusal that is JSON gives the server's "error" text, else "HTTP 404" and the like.
        call.error = text_of(j, "error");
        if (call.error.empty())
            call.error = "HTTP " + std::to_string(a.status);
    }
    return call;
}

// Fields the answer lacks stay "" or 0.
void read_game(const json& j, WorldGame& g)
{
    g.id = text_of(j, "id");
    g.state = text_of(j, "state");
    g.reason = text_of(j, "reason");
    g.mode = text_of(j, "mode");
    g.skill = text_of(j, "skill");
    g.name = text_of(j, "name");
    g.score = number_of(j, "score");
    g.height = number_of(j, "height");
    g.level = number_of(j, "level");
    g.frames = number_of(j, "frames");
    g.submitted = text_of(j, "submitted");
}

bool known_state(const std::string& state)
{
    return state == "pending" || state == "verified" || state == "rejected";
}

WorldCall not_the_table(long status)
{
    // The 2xx status is kept; the error alone makes world_call_ok false.
    WorldCall call;
    call.status = status;
    call.error = "the server's answer is not the world table's";
    return call;
}

}  // namespace

bool world_call_ok(const WorldCall& call)
{
    // Both parts are needed: not_the_table and a hash mismatch in world_replay leave a 2xx status
    // with an error.
    return call.status >= 200 && call.status < 300 && call.error.empty();
}

WorldCall world_send(const std::string& server, const std::string& replay, const HttpLimits& limits, WorldGame& game)
{
    // Cleared first so that on any failure the caller holds an empty game, not a previous one.
    game = WorldGame{};
    json j;
    WorldCall call = parse_answer(
        http_post(http_join(server, "/api/games"), replay, "application/x-cliffhop-replay", json_limits(limits)), j);
    if (!world_call_ok(call))
        return call;
    read_game(j, game);
    // The id is the file's: an answer naming another is no answer to this file.
    if (game.id != game_id(replay) || !known_state(game.state))
        return not_the_table(call.status);
    return call;
}

WorldCall world_game(const std::string& server, const std::string& id, const HttpLimits& limits, WorldGame& game)
{
    game = WorldGame{};
    // The id is checked before it goes into the path, so no other character reaches the URL.
    // Uppercase ids are refused here, not normalised.
    if (!is_game_id(id))
        return WorldCall{0, "\"" + id + "\" is no game id (64 lowercase hex digits)"};
    json j;
    WorldCall call = parse_answer(http_get(http_join(server, "/api/games/" + id), json_limits(limits)), j);
    if (!world_call_ok(call))
        return call;
    read_game(j, game);
    // The answer must name the game that was asked for, in a state the table uses.
    if (game.id != id || !known_state(game.state))
        return not_the_table(call.status);
    return call;
}

WorldCall world_table(const std::string& server, const std::string& mode, const std::string& skill, bool all,
                      int limit, int64_t offset, const HttpLimits& limits, std::vector<WorldEntry>& entries)
{
    entries.clear();
    // Only lowercase ASCII letters are allowed, so mode and skill cannot add path segments or
    // query fields. Either one empty is refused too.
    const bool plain_word = !mode.empty() && !skill.empty() &&
                            mode.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos &&
                            skill.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    if (!plain_word)
        return WorldCall{0, "no such table"};
    // For example classic, hard, limit 1000, offset 2000 and all give
    // "/api/tables/classic/hard?limit=1000&offset=2000&all=1".
    const std::string path = "/api/tables/" + mode + "/" + skill + "?limit=" + std::to_string(limit) +
                             "&offset=" + std::to_string(offset) + (all ? "&all=1" : "");
    json j;
    WorldCall call = parse_answer(http_get(http_join(server, path), json_limits(limits)), j);
    if (!world_call_ok(call))
        return call;
    const auto rows = j.find("entries");
    // A missing or non-array "entries" means the answer is not the table's. Rows that are not
    // objects are skipped one by one.
    if (rows == j.end() || !rows->is_array())
        return not_the_table(call.status);
    for (const json& row : *rows) {
        if (!row.is_object())
            continue;
        WorldEntry e;
        e.rank = number_of(row, "rank");
        e.id = text_of(row, "id");
        e.name = text_of(row, "name");
        e.score = number_of(row, "score");
        e.height = number_of(row, "height");
        e.level = number_of(row, "level");
        e.frames = number_of(row, "frames");
        e.submitted = text_of(row, "submitted");
        // Only rows whose id can name a file and a path are kept.
        if (is_game_id(e.id))
            entries.push_back(e);
    }
    return call;
}

WorldCall world_rank(const std::string& server, const WorldGame& game, const HttpLimits& limits, int64_t& rank,
                     bool& among_all)
{
    rank = 0;
    among_all = false;
    const int page = 1000;
    const int pages = 20;
    WorldCall call;
    // The per-name table is searched first, then the table of every game. Each is searched through
    // at most 20 pages of 1000 rows.
    for (const bool all : {false, true}) {
        for (int p = 0; p < pages; p++) {
            std::vector<WorldEntry> rows;
            // The offset is widened before multiplying: page 19 starts at 19000.
            call = world_table(server, game.mode, game.skill, all, page, int64_t{p} * page, limits, rows);
            if (!world_call_ok(call))
                return call;
            for (const WorldEntry& e : rows) {
                if (e.id == game.id) {
                    rank = e.rank;
                    among_all = all;
                    return call;
                }
            }
            // A short page is the table's end, so later pages are not asked for.
            if (rows.size() < static_cast<size_t>(page))
                break;
        }
    }
    // Not found: the last call, which succeeded, with rank 0 and among_all false.
    return call;
}

WorldCall world_replay(const std::string& server, const std::string& id, const HttpLimits& limits, std::string& bytes)
{
    bytes.clear();
    if (!is_game_id(id))
        return WorldCall{0, "\"" + id + "\" is no game id (64 lowercase hex digits)"};
    HttpLimits l = limits;
    // A replay can be larger than a JSON answer, so the cap is the format's longest file instead.
    l.maxBytes = WORLD_REPLAY_BYTES_MAX;
    HttpReply a = http_get(http_join(server, "/api/games/" + id + "/replay"), l);
    WorldCall call;
    call.status = a.status;
    if (!a.error.empty()) {
        call.error = a.error;
        return call;
    }
    // Only 200 counts here. A refusal's body may be the table's JSON error or anything else.
    if (a.status != 200) {
        const json j = json::parse(a.body, nullptr, false);
        call.error = j.is_object() ? text_of(j, "error") : "";
        if (call.error.empty())
            call.error = "HTTP " + std::to_string(a.status);
        return call;
    }
    // A body whose SHA-256 is not the id is refused. Status 200 stays with the error, and `bytes`
    // stays empty.
    if (game_id(a.body) != id) {
        call.error = "the file sent is not the game " + id + " (its SHA-256 differs)";
        return call;
    }
    bytes = std::move(a.body);
    return call;
}
