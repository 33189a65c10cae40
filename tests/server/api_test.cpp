// The world table's API against the real server, on SQLite and on PostgreSQL: every answer, bad
// bodies, duplicates, the table's order and its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game_rules.h"
#include "replay/replay.h"
#include "server_fixture.h"

using nlohmann::json;

namespace {

class ServerApi : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        database = fresh_database(GetParam());
        ASSERT_FALSE(database.empty()) << "no fresh " << backend_name(GetParam()) << " database";
        std::string why;
        ASSERT_TRUE(start_server(server, {"--database", database, "--workers", "2", "--submit-limit", "0",
                                          "--request-limit", "0"},
                                 why))
            << why;
    }
    void TearDown() override
    {
        EXPECT_TRUE(stop_server(server)) << "the server did not stop cleanly; its log: " << read_file(server.log);
    }

    // Checks the status against want (200 unless given) and parses with exceptions off, so a body
    // that is not JSON comes back as nlohmann's discarded value and fails the comparison that uses
    // it instead of throwing inside the test.
    json get_json(const std::string& path, int want = 200)
    {
        const HttpAnswer a = http_once(server.port, "GET", path);
        EXPECT_EQ(a.status, want) << path << ": " << a.error << a.body;
        return json::parse(a.body, nullptr, false);
    }

    // Sends the file and waits until the server has decided on it; its final answer.
    json send_and_decide(const std::string& bytes)
    {
        // A new game is answered 202 and one the server already holds is answered 200, as the
        // resend in the first test shows; either way there is a record to poll.
        const HttpAnswer sent = http_once(server.port, "POST", "/api/games", bytes);
        EXPECT_TRUE(sent.status == 202 || sent.status == 200) << sent.status << " " << sent.body << sent.error;
        const std::string id = game_id(bytes);
        json last;
        // Polls for up to 60 seconds; any state but "pending" ends the wait, so a rejected game is
        // returned as readily as a verified one, and on a timeout last holds the final pending
        // answer for the failure message.
        const bool decided = wait_until(
            [&] {
                last = get_json("/api/games/" + id);
                // is_object comes first so that an error page or an unparsed body just means
                // another poll.
                return last.is_object() && last["state"] != "pending";
            },
            60);
        EXPECT_TRUE(decided) << "still pending after 60 s: " << last.dump();
        return last;
    }

    std::string database;
    ServerProcess server;
};

// The first POST gets 202 with only the id and "pending"; once the game is verified, every stored
// field is checked against what replay_recorded_from_bytes reads from the same bytes, and the
// replay, table and dump endpoints must all show that one game.
TEST_P(ServerApi, AGameIsPendingThenVerifiedWithWhatTheServerPlayed)
{
    const std::string bytes = sample_bytes(0);
    RecordedReplay recorded;
    // Parsed here so that the expected score, height and frames come from the file itself and not
    // from anything the server says.
    ASSERT_TRUE(replay_recorded_from_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), recorded));
    const std::string id = game_id(bytes);

    const HttpAnswer sent = http_once(server.port, "POST", "/api/games", bytes);
    ASSERT_EQ(sent.status, 202) << sent.body << sent.error;
    EXPECT_EQ(sent.headers.at("content-type"), "application/json");
    const json answer = json::parse(sent.body);
    // The whole object is compared, so any key beyond id and state in the first answer fails too.
    EXPECT_EQ(answer, (json{{"id", id}, {"state", "pending"}}));

    json game;
    // Waits for "verified" in particular: a rejected game keeps this loop turning until the 60
    // seconds run out, and the dump and the server log then show why.
    ASSERT_TRUE(wait_until(
        [&] {
            game = get_json("/api/games/" + id);
            return game["state"] == "verified";
        },
        60))
        << game.dump() << read_file(server.log);
    EXPECT_EQ(game["id"], id);
    EXPECT_TRUE(game["reason"].is_null());
    EXPECT_EQ(game["mode"], "classic");
    EXPECT_EQ(game["skill"], "easy");
    EXPECT_EQ(game["name"], "PILOT10");
    EXPECT_EQ(game["score"], recorded.header.score);
    EXPECT_EQ(game["height"], recorded.header.height);
    EXPECT_EQ(game["frames"], recorded.frames);
    EXPECT_GE(game["level"].get<int>(), 1);
    // 20 characters is a date of 10, the T, a time of 8 and the Z.
    EXPECT_EQ(game["submitted"].get<std::string>().size(), 20u) << "ISO 8601 UTC, to the second";
    // rfind with a start of 0 can only match at the first position, so this tests that the text
    // begins with the prefix.
    EXPECT_EQ(game["verified_by"].get<std::string>().rfind("cliffhop-server ", 0), 0u);

    // Sent again: the same game, as it stands now.
    const HttpAnswer again = http_once(server.port, "POST", "/api/games", bytes);
    // A second send of the same bytes makes no new pending game: it answers 200 with the record
    // exactly as the GET gave it.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(json::parse(again.body), game);
    // The id in capitals is the same game.
    std::string upper = id;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(get_json("/api/games/" + upper), game);

    const HttpAnswer replay = http_once(server.port, "GET", "/api/games/" + id + "/replay");
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.headers.at("content-type"), "application/x-cliffhop-replay");
    // The stored replay comes back byte for byte as it was sent.
    EXPECT_EQ(replay.body, bytes);

    const json table = get_json("/api/tables/classic/easy");
    ASSERT_EQ(table["entries"].size(), 1u) << table.dump();
    EXPECT_EQ(table["mode"], "classic");
    EXPECT_EQ(table["skill"], "easy");
    const json& entry = table["entries"][0];
    EXPECT_EQ(entry["rank"], 1);
    // An entry carries these fields with the values of the game record, and its rank of 1 is
    // checked above.
    for (const char* key : {"id", "name", "score", "height", "level", "frames", "submitted"})
        EXPECT_EQ(entry[key], game[key]) << key;

    const HttpAnswer dump = http_once(server.port, "GET", "/api/dump");
    EXPECT_EQ(dump.status, 200);
    EXPECT_EQ(dump.headers.at("content-type"), "application/x-ndjson");
    ASSERT_FALSE(dump.body.empty());
    // The only newline is the last byte, so the body is exactly one line.
    EXPECT_EQ(dump.body.find('\n'), dump.body.size() - 1) << "one line a game";
    EXPECT_EQ(json::parse(dump.body), game);
}

TEST_P(ServerApi, UnknownGamesPathsAndMethodsAreAnsweredAsSuch)
{
    struct Case {
        const char* method;
        std::string path;
        int status;
    };
    // 64 characters, the length the durability tests read for an id from the server's log; the 'a'
    // and 'g' ids are of that length and still answered 404.
    const std::string unknown(64, 'a');
    // A method a known path does not serve gives 405; a path, mode or skill the API does not know
    // ("racing", "medium", a table path without a skill) gives 404.
    const Case cases[] = {
        {"GET", "/api/games/" + unknown, 404},
        {"GET", "/api/games/" + unknown + "/replay", 404},
        {"GET", "/api/games/not-an-id", 404},
        {"GET", "/api/games/" + std::string(64, 'g'), 404},
        {"GET", "/api/games", 405},
        {"DELETE", "/api/games/" + unknown, 405},
        {"PUT", "/api/tables/classic/easy", 405},
        {"POST", "/api/dump", 405},
        {"GET", "/api/tables/classic", 404},
        {"GET", "/api/tables/racing/easy", 404},
        {"GET", "/api/tables/classic/medium", 404},
        {"GET", "/api/nothing", 404},
    };
    for (const Case& c : cases) {
        const HttpAnswer a = http_once(server.port, c.method, c.path);
        EXPECT_EQ(a.status, c.status) << c.method << " " << c.path << ": " << a.body;
        const json j = json::parse(a.body, nullptr, false);
        // Each of these errors, 404 and 405 alike, is a JSON object with an "error" string.
        EXPECT_TRUE(j.is_object() && j["error"].is_string()) << c.method << " " << c.path << ": " << a.body;
        if (c.status == 405) {
            // A 405 names the methods allowed in one Allow header; the fixture's header map is
            // looked up by lower-case name.
            EXPECT_EQ(a.headers.count("allow"), 1u) << c.path;
        }
    }
    // A known table with no games is still answered 200, with an empty entries array.
    EXPECT_EQ(get_json("/api/tables/adrenaline/hard"), (json{{"mode", "adrenaline"}, {"skill", "hard"}, {"entries", json::array()}}));
    // With no games the dump is an empty body, not an empty JSON array.
    EXPECT_EQ(http_once(server.port, "GET", "/api/dump").body, "");
}

TEST_P(ServerApi, BodiesThatAreNoReplayAreRefusedAndStoreNothing)
{
    const std::string good = sample_bytes(1);
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // The header is 52 bytes long, as the "a header and no input" case takes exactly that;
    // with_le32_at rewrites four bytes at the offset the label names (0 the format, 24 the mode,
    // 28 the skill), and only the oversized body is answered 413 instead of 400.
    const Case cases[] = {
        {"empty", "", 400},
        {"shorter than a header", good.substr(0, 30), 400},
        {"a header and no input", good.substr(0, 52), 400},
        {"truncated in its block", good.substr(0, good.size() - 10), 400},
        {"a block too many bytes", good + "x", 400},
        {"no mode of the game", with_le32_at(good, 24, 7), 400},
        {"no skill of the game", with_le32_at(good, 28, 2), 400},
        {"another format", with_le32_at(good, 0, 2), 400},
        {"text", std::string("GET / HTTP/1.1\r\n\r\n") + std::string(2000, 'x'), 400},
        {"over the largest replay", std::string(GAME_BYTES_MAX + 1, 'x'), 413},
    };
    for (const Case& c : cases) {
        const HttpAnswer a = http_once(server.port, "POST", "/api/games", c.body);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body << a.error;
        const json j = json::parse(a.body, nullptr, false);
        // Every refusal gives a non-empty error text, not just a status.
        EXPECT_TRUE(j.is_object() && !j["error"].get<std::string>().empty()) << c.what << ": " << a.body;
    }
    // Read from the database itself: no refused body left a row behind.
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM games"), "0");
    // The largest replay the table takes is taken (and then judged as any game).
    std::string longest = good;
    // The good sample padded with zero bytes to exactly GAME_BYTES_MAX is taken with 202; whether
    // the padding makes a rejected game is left to verification, which this test does not wait
    // for.
    longest.resize(GAME_BYTES_MAX, '\0');
    EXPECT_EQ(http_once(server.port, "POST", "/api/games", longest).status, 202);
}

TEST_P(ServerApi, ReplaysThatCannotBeRankedAreRejectedWithAReason)
{
    const std::string good = sample_bytes(2);
    RecordedReplay r;
    ASSERT_TRUE(replay_recorded_from_bytes(reinterpret_cast<const uint8_t*>(good.data()), good.size(), r));
    struct Case {
        const char* what;
        std::string body;
        const char* reason;   // a part of the reason given
    };
    // Each body still parses and is taken, but changes a field verification checks: 32, 44 and 48
    // are physics settings, 8 the score, 12 the height, and 16 the start of an 8-byte name; the
    // reason must contain the given text.
    const Case cases[] = {
        {"heavier ship", with_le32_at(good, 44, static_cast<uint32_t>(r.header.shipGravityY + 1)), "physics"},
        {"particles sideways", with_le32_at(good, 32, 100), "physics"},
        {"a spare setting", with_le32_at(good, 48, 1), "physics"},
        {"a higher score than it plays to", with_le32_at(good, 8, r.header.score + 1), "plays to score"},
        {"a lower height", with_le32_at(good, 12, static_cast<uint32_t>(r.header.height - 1)), "plays to score"},
        {"input after its end", with_bytes_at(good, 52 + 2 * static_cast<size_t>(r.pairs), std::string("\x05\x01", 2)),
         "plays to score"},
        {"a control character in the name", with_bytes_at(good, 16, std::string("AB\x07" "CD", 5)), "characters"},
        {"a byte past ASCII in the name", with_bytes_at(good, 16, "\xc3\xa9t\xc3\xa9"), "characters"},
        {"bytes after the name's end", with_bytes_at(good, 16, std::string("AB\0CD", 5)), "after the end"},
        {"a name of spaces", with_bytes_at(good, 16, std::string("   \0\0\0\0\0", 8)), "no name"},
    };
    for (const Case& c : cases) {
        // send_and_decide takes 200 as well as 202, so a case whose bytes the server already held
        // would still be decided.
        const json game = send_and_decide(c.body);
        EXPECT_EQ(game["state"], "rejected") << c.what << ": " << game.dump();
        EXPECT_NE(game["reason"].get<std::string>().find(c.reason), std::string::npos) << c.what << ": " << game.dump();
        // A rejected game keeps no score.
        EXPECT_TRUE(game["score"].is_null()) << c.what << ": a rejected game has no result";
    }
    // A name padded with spaces is shown trimmed; all of the above are in no table.
    const json trimmed = send_and_decide(with_bytes_at(good, 16, std::string(" ZED  \0\0", 8)));
    EXPECT_EQ(trimmed["state"], "verified") << trimmed.dump();
    EXPECT_EQ(trimmed["name"], "ZED");
    // With all=1 the table would show any game of this mode and skill, so its single ZED entry
    // shows that no rejected variant was ranked.
    const json table = get_json("/api/tables/" + trimmed["mode"].get<std::string>() + "/" +
                                trimmed["skill"].get<std::string>() + "?all=1");
    ASSERT_EQ(table["entries"].size(), 1u) << table.dump();
    EXPECT_EQ(table["entries"][0]["name"], "ZED");
}

// The samples, sent in order: their verified results, best first as the table ranks them.
TEST_P(ServerApi, TablesRankByScoreThenHeightThenWhoWasFirstAndPageByLimitAndOffset)
{
    // Sixty samples give ten games to each of the six mode and skill tables.
    constexpr size_t COUNT = 60;
    std::vector<std::string> ids;
    for (size_t i = 0; i < COUNT; i++) {
        // Every sixth is of the same table: ten games in each.
        const std::string bytes = sample_bytes(i);
        const HttpAnswer a = http_once(server.port, "POST", "/api/games", bytes);
        ASSERT_EQ(a.status, 202) << a.body;
        ids.push_back(game_id(bytes));
    }
    // Counted in the database until no game is pending, for up to 120 seconds, so every table read
    // below is final.
    ASSERT_TRUE(wait_until([&] { return sql_value(database, "SELECT count(*) FROM games WHERE state = 'pending'") == "0"; }, 120))
        << read_file(server.log);

    for (const char* mode : {"classic", "arcade", "adrenaline"})
        for (const char* skill : {"easy", "hard"}) {
            const std::string base = std::string("/api/tables/") + mode + "/" + skill;
            const json all = get_json(base + "?all=1&limit=1000");
            const json best = get_json(base + "?limit=1000");
            ASSERT_EQ(all["entries"].size(), COUNT / 6) << base;
            // Order: score, then height, then who was first (the order sent).
            for (size_t k = 1; k < all["entries"].size(); k++) {
                const json& a = all["entries"][k - 1];
                const json& b = all["entries"][k];
                EXPECT_EQ(b["rank"], k + 1);
                // A game's place in ids is the order it was posted, which decides between games of
                // equal score and height.
                const auto sent = [&](const json& e) { return std::find(ids.begin(), ids.end(), e["id"]) - ids.begin(); };
                // Score descending, then height descending, then the earlier sent; e.g. two games
                // of score 500 and height 300 rank in the order they were posted.
                const bool ordered = a["score"] > b["score"] ||
                                     (a["score"] == b["score"] &&
                                      (a["height"] > b["height"] || (a["height"] == b["height"] && sent(a) < sent(b))));
                EXPECT_TRUE(ordered) << base << " rank " << k << ": " << a.dump() << " then " << b.dump();
            }
            // Each name's best: one entry a name, the first of its name in the full table.
            std::set<std::string> names;
            json expected = json::array();
            for (const json& e : all["entries"])
                if (names.insert(e["name"].get<std::string>()).second)
                    expected.push_back(e);
            ASSERT_EQ(best["entries"].size(), expected.size()) << base;
            for (size_t k = 0; k < expected.size(); k++) {
                EXPECT_EQ(best["entries"][k]["id"], expected[k]["id"]) << base << " best " << k;
                EXPECT_EQ(best["entries"][k]["rank"], k + 1);
            }
            // Pages put together are the whole table, ranks counted from the offset.
            json paged = json::array();
            // Offsets 0, 3, 6 and 9 with a limit of 3 cover twelve places; the table has ten, so
            // the last page holds one entry, and the joined pages must match the full table ranks
            // included.
            for (int offset = 0; offset < 12; offset += 3) {
                const json page = get_json(base + "?all=1&limit=3&offset=" + std::to_string(offset));
                for (const json& e : page["entries"])
                    paged.push_back(e);
            }
            EXPECT_EQ(paged, all["entries"]) << base;
        }
    EXPECT_EQ(get_json("/api/tables/classic/easy?limit=1")["entries"].size(), 1u);
    // An offset past the end gives an empty page, not an error.
    EXPECT_EQ(get_json("/api/tables/classic/easy?offset=1000")["entries"].size(), 0u);
    // Each of these is answered 400: limits outside 1 to 1000, text, a negative offset, an offset
    // in exponent form, and all values other than those taken above.
    for (const char* bad : {"?limit=0", "?limit=1001", "?limit=-1", "?limit=x", "?offset=-3", "?offset=1e3", "?all=2",
                            "?all=yes"})
        get_json(std::string("/api/tables/classic/easy") + bad, 400);

    // The dump holds every verified game once, in the order they came.
    const HttpAnswer dump = http_once(server.port, "GET", "/api/dump");
    std::vector<std::string> dumped;
    std::istringstream lines(dump.body);
    std::string line;
    while (std::getline(lines, line))
        dumped.push_back(json::parse(line)["id"]);
    // Equal to ids in full, so all sixty games were verified and the dump lists them in the order
    // they were posted.
    EXPECT_EQ(dumped, ids);
}

TEST_P(ServerApi, TheSameGameUnderAnotherNameIsAnotherEntryAndEachNameShowsItsBest)
{
    // One game under two names, and a better one under the first name: two entries by default, the
    // better one for the first name, three with all=1.
    const std::string low = sample_bytes(6);    // classic easy
    const std::string high = sample_bytes(0);   // classic easy
    // Builds an 8-byte name field zero-padded after the name, e.g. "ANNE" followed by four zero
    // bytes, and writes it at offset 16.
    const auto named = [](const std::string& bytes, const char* name) {
        std::string field(8, '\0');
        field.replace(0, std::strlen(name), name);
        return with_bytes_at(bytes, 16, field);
    };
    // A changed name changes the bytes and so the game's id: the same game under two names is
    // stored twice.
    ASSERT_EQ(send_and_decide(named(low, "ANNE"))["state"], "verified");
    ASSERT_EQ(send_and_decide(named(low, "BEN"))["state"], "verified");
    ASSERT_EQ(send_and_decide(named(high, "ANNE"))["state"], "verified");
    const json lowGame = get_json("/api/games/" + game_id(named(low, "ANNE")));
    const json highGame = get_json("/api/games/" + game_id(named(high, "ANNE")));
    // The samples must differ in score, or neither could be called the better.
    ASSERT_NE(lowGame["score"], highGame["score"]) << "two samples of one result";
    const bool highBetter = highGame["score"] > lowGame["score"];
    const json table = get_json("/api/tables/classic/easy");
    // Without all=1 each name shows once: ANNE's better game and BEN's only one.
    ASSERT_EQ(table["entries"].size(), 2u) << table.dump();
    std::map<std::string, std::string> idOfName;
    for (const json& e : table["entries"])
        idOfName[e["name"]] = e["id"];
    EXPECT_EQ(idOfName["ANNE"], game_id(named(highBetter ? high : low, "ANNE")));
    EXPECT_EQ(idOfName["BEN"], game_id(named(low, "BEN")));
    // With all=1 every verified game is listed: both of ANNE's and BEN's.
    EXPECT_EQ(get_json("/api/tables/classic/easy?all=1")["entries"].size(), 3u);
}

// Each test runs once per backend, named after backend_name.
INSTANTIATE_TEST_SUITE_P(Databases, ServerApi, ::testing::Values(SQLITE, POSTGRES),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(backend_name(info.param)); });

}  // namespace
