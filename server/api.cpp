// The world table's HTTP API: JSON answers to the requests under /api/, whatever serves them.
#include "api.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "game_rules.h"
#include "log.h"
#include "store.h"

using json = nlohmann::ordered_json;

namespace {

constexpr int64_t TABLE_PAGE_DEFAULT = 100;
constexpr int64_t TABLE_PAGE_MAX = 1000;
constexpr int64_t TABLE_OFFSET_MAX = 1000000000;
constexpr int64_t DUMP_PAGE = 500;

std::string text_of(const json& j)
{
    // A name is printable ASCII; anything else the database might hold is shown, never thrown on.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiResponse json_answer(int status, const json& j)
{
    ApiResponse r;
    r.status = status;
    r.body = text_of(j) + "\n";
    return r;
}

std::string iso_time(int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

json number_or_null(const StoredGame& g, int64_t value)
{
    return g.played ? json(value) : json(nullptr);
}

json game_json(const StoredGame& g)
{
    json j;
    j["id"] = g.id;
    j["state"] = g.state;
    j["reason"] = g.state == "rejected" ? json(g.reason) : json(nullptr);
    j["mode"] = mode_word(g.mode);
    j["skill"] = skill_word(g.skill);
    j["name"] = g.name;
    j["score"] = number_or_null(g, g.score);
    j["height"] = number_or_null(g, g.height);
    j["level"] = number_or_null(g, g.level);
    j["frames"] = number_or_null(g, g.frames);
    j["submitted"] = iso_time(g.submittedMs);
    j["verified_by"] = g.state == "pending" ? json(nullptr) : json(g.verifiedBy);
    j["recheck"] = g.recheck.empty() ? json(nullptr) : json(g.recheck);
    return j;
}

ApiResponse database_unavailable(const std::string& why)
{
    log_line("the database did not answer: %s", why.c_str());
    ApiResponse r = api_error(503, "the world table's database is not answering; try again soon");
    r.headers.emplace_back("Retry-After", "5");
    return r;
}

ApiResponse wrong_method(const char* allowed)
{
    ApiResponse r = api_error(405, "this path takes " + std::string(allowed));
    r.headers.emplace_back("Allow", allowed);
    return r;
}

ApiResponse post_game(ApiContext& c, const ApiRequest& request)
{
    ReplayHeader header{};
    const std::string problem = replay_body_problem(request.body, header);
    if (!problem.empty())
        return api_error(400, problem);
    const std::string id = game_id(request.body);
    DbLease lease = db_lease(*c.pool);
    if (lease.db == nullptr)
        return database_unavailable(lease.why);
    std::string why;
    const AddOutcome added = store_add_game(*lease.db, id, request.body, header.gameMode, header.skill,
                                            shown_name(header), now_ms(), why);
    if (added == ADD_FAILED)
        return database_unavailable(why);
    if (added == ADD_NEW) {
        // Committed: from here the game is kept whatever happens to this process.
        if (c.verifiers != nullptr)
            verifiers_wake(*c.verifiers);
        return json_answer(202, json{{"id", id}, {"state", "pending"}});
    }
    bool ok = false;
    const std::optional<StoredGame> known = store_find_game(*lease.db, id, ok);
    if (!ok || !known)
        return database_unavailable("the game sent before cannot be read");
    return json_answer(200, game_json(*known));
}

ApiResponse get_game(ApiContext& c, const std::string& raw_id, bool replay)
{
    const std::string id = normal_game_id(raw_id);
    if (id.empty())
        return api_error(404, "no game has that id (an id is 64 hex digits)");
    DbLease lease = db_lease(*c.pool);
    if (lease.db == nullptr)
        return database_unavailable(lease.why);
    bool ok = false;
    if (replay) {
        const std::optional<std::string> bytes = store_replay_bytes(*lease.db, id, ok);
        if (!ok)
            return database_unavailable("reading a replay");
        if (!bytes)
            return api_error(404, "no game has that id");
        ApiResponse r;
        r.contentType = "application/x-cliffhop-replay";
        r.body = *bytes;
        r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + id.substr(0, 12) + ".cliffhop-replay\"");
        return r;
    }
    const std::optional<StoredGame> game = store_find_game(*lease.db, id, ok);
    if (!ok)
        return database_unavailable("reading a game");
    if (!game)
        return api_error(404, "no game has that id");
    return json_answer(200, game_json(*game));
}

// A whole number of at most 18 digits, or -1.
int64_t query_number(const std::map<std::string, std::string>& query, const std::string& key, int64_t otherwise)
{
    const auto it = query.find(key);
    if (it == query.end() || it->second.empty())
        return otherwise;
    if (it->second.size() > 18 || it->second.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(it->second);
}

ApiResponse get_table(ApiContext& c, const std::string& mode_text, const std::string& skill_text,
                      const std::map<std::string, std::string>& query)
{
    const int32_t mode = mode_of_word(mode_text);
    const int32_t skill = skill_of_word(skill_text);
    if (mode == 0 || skill < 0)
        return api_error(404, "no such table: the modes are classic, arcade and adrenaline, the skills easy and hard");
    const int64_t limit = query_number(query, "limit", TABLE_PAGE_DEFAULT);
    const int64_t offset = query_number(query, "offset", 0);
    if (limit < 1 || limit > TABLE_PAGE_MAX)
        return api_error(400, "limit must be a whole number from 1 to " + std::to_string(TABLE_PAGE_MAX));
    if (offset < 0 || offset > TABLE_OFFSET_MAX)
        return api_error(400, "offset must be a whole number from 0");
    const auto all_it = query.find("all");
    const std::string all_text = all_it == query.end() ? "0" : all_it->second;
    if (all_text != "0" && all_text != "1")
        return api_error(400, "all must be 0 (each name's best) or 1 (every game)");
    DbLease lease = db_lease(*c.pool);
    if (lease.db == nullptr)
        return database_unavailable(lease.why);
    bool ok = false;
    const std::vector<StoredGame> games = store_table(*lease.db, mode, skill, all_text == "1", limit, offset, ok);
    if (!ok)
        return database_unavailable("reading a table");
    json entries = json::array();
    int64_t rank = offset;
    for (const StoredGame& g : games) {
        entries.push_back({{"rank", ++rank}, {"id", g.id}, {"name", g.name}, {"score", g.score},
                           {"height", g.height}, {"level", g.level}, {"frames", g.frames},
                           {"submitted", iso_time(g.submittedMs)}});
    }
    return json_answer(200, json{{"mode", mode_word(mode)}, {"skill", skill_word(skill)}, {"entries", entries}});
}

std::vector<std::string> parts_of(const std::string& path)
{
    std::vector<std::string> parts;
    size_t at = 1;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();   // a trailing slash
    return parts;
}

}  // namespace

ApiResponse api_error(int status, const std::string& message)
{
    return json_answer(status, json{{"error", message}});
}

ApiResponse api_answer(ApiContext& c, const ApiRequest& request)
{
    const std::vector<std::string> parts = parts_of(request.path);
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (parts.size() == 2 && parts[1] == "games") {
        if (request.method != "POST")
            return wrong_method("POST");
        return post_game(c, request);
    }
    if (parts.size() >= 3 && parts.size() <= 4 && parts[1] == "games" && (parts.size() == 3 || parts[3] == "replay")) {
        if (!get)
            return wrong_method("GET, HEAD");
        return get_game(c, parts[2], parts.size() == 4);
    }
    if (parts.size() == 4 && parts[1] == "tables") {
        if (!get)
            return wrong_method("GET, HEAD");
        return get_table(c, parts[2], parts[3], request.query);
    }
    if (parts.size() == 2 && parts[1] == "dump") {
        if (!get)
            return wrong_method("GET, HEAD");
        ApiResponse r;
        r.contentType = "application/x-ndjson";
        r.dump = true;
        return r;
    }
    return api_error(404, "no such API path (see the README: /api/games, /api/tables/MODE/SKILL, /api/dump)");
}

bool api_dump_page(DbPool& pool, int64_t& after, std::string& lines)
{
    lines.clear();
    DbLease lease = db_lease(pool);
    if (lease.db == nullptr)
        return false;
    bool ok = false;
    const std::vector<StoredGame> games = store_verified_after(*lease.db, after, DUMP_PAGE, ok);
    if (!ok)
        return false;
    for (const StoredGame& g : games) {
        lines += text_of(game_json(g)) + "\n";
        after = g.seq;
    }
    return true;
}
