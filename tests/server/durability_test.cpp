// Nothing lost, nothing twice: the server killed at random moments during a burst of games, two
// servers sharing one PostgreSQL table and queue, reverify, and the schema's versions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "game_rules.h"
#include "server_fixture.h"

using nlohmann::json;

namespace {

// Appended to every server's options by options() below.
const std::vector<std::string> NO_LIMITS = {"--submit-limit", "0", "--request-limit", "0"};
// A killed server's claims run out after the game time, so it is short here; but the sanitizers'
// build plays a long game in a good part of a second, and on a loaded machine the short limit
// would stop the games themselves.
#ifdef __SANITIZE_ADDRESS__
const char* const GAME_SECONDS = "15";
#else
// Passed as --timeout only in the test that kills servers.
const char* const GAME_SECONDS = "3";
#endif

// The database comes first, then the caller's options, then NO_LIMITS.
std::vector<std::string> options(const std::string& database, std::vector<std::string> more)
{
    std::vector<std::string> o = {"--database", database};
    o.insert(o.end(), more.begin(), more.end());
    o.insert(o.end(), NO_LIMITS.begin(), NO_LIMITS.end());
    return o;
}

// How often each game's verification is written in the logs.
std::map<std::string, int> verifications(const std::vector<std::string>& logs)
{
    // For each log line holding " verified " (10 characters), the 64 characters after it are taken
    // as the game's id; counts add up across all logs, so a game verified by a killed server and
    // again by its successor counts twice.
    std::map<std::string, int> count;
    for (const std::string& log : logs) {
        std::istringstream lines(read_file(log));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t at = line.find(" verified ");
            // Lines too short to hold a whole id after the word are skipped.
            if (at != std::string::npos && line.size() >= at + 10 + 64)
                count[line.substr(at + 10, 64)]++;
        }
    }
    return count;
}

// The count comes back as text, which is why callers compare it with "0".
std::string pending_count(const std::string& database)
{
    return sql_value(database, "SELECT count(*) FROM games WHERE state = 'pending'");
}

// No fixture state: each test makes its own database for the backend it runs with.
class ServerDurability : public ::testing::TestWithParam<Backend> {};

TEST_P(ServerDurability, AServerKilledAtRandomMomentsLosesNoGameItAnsweredForAndVerifiesNoneTwice)
{
    const std::string database = fresh_database(GetParam());
    ASSERT_FALSE(database.empty());
    const std::vector<std::string> run = options(database, {"--workers", "2", "--timeout", GAME_SECONDS});
    constexpr size_t FIRST = 100, COUNT = 120;
    std::vector<std::string> games;
    for (size_t i = FIRST; i < FIRST + COUNT; i++)
        games.push_back(sample_bytes(i));

    // Held by pointer so a killed server can be replaced by a new object; clients read the port
    // through an atomic so they follow each replacement.
    auto server = std::make_unique<ServerProcess>();
    std::string why;
    ASSERT_TRUE(start_server(*server, run, why)) << why;
    std::vector<std::string> logs = {server->log};
    std::atomic<int> port{server->port};
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::set<std::string> answered;
    std::atomic<bool> gave_up{false};
    std::vector<std::thread> clients;
    // Four clients share next: each next++ hands out one index, so each game is sent by one client
    // only.
    for (int c = 0; c < 4; c++)
        clients.emplace_back([&] {
            for (size_t i = next++; i < games.size(); i = next++) {
                // Sent until it is answered for: a server killed mid-request gets it again from its
                // successor (a game it had kept comes back as known).
                const bool kept = wait_until(
                    [&] {
                        // Retried for up to 120 seconds until a server answers 202 or 200; a
                        // request that hit a killed server is sent again to its successor.
                        const HttpAnswer a = http_once(port, "POST", "/api/games", games[i], {}, 5000);
                        return a.status == 202 || a.status == 200;
                    },
                    120);
                if (!kept) {
                    gave_up = true;
                    return;
                }
                // A game is counted only once a server has answered for it, and the set is shared
                // by the four clients.
                std::lock_guard<std::mutex> hold(lock);
                answered.insert(game_id(games[i]));
            }
        });

    // Taken from the clock and printed in every failure, so a run's kill times can be repeated.
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 rng(seed);
    // Up to six kills, fewer if every game has already been handed out; rng() % 700 is 0 to 699,
    // so each wait is 150 to 849 ms.
    for (int kill = 0; kill < 6 && next < games.size(); kill++) {
        // A moment at random within the burst: the point of the test is not to choose it.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + rng() % 700));
        // The old server is stopped and a fresh one started on the same database; its log is kept
        // for the count of verifications.
        ASSERT_TRUE(stop_server(*server, true));
        server = std::make_unique<ServerProcess>();
        ASSERT_TRUE(start_server(*server, run, why)) << why;
        logs.push_back(server->log);
        port = server->port;
    }
    for (std::thread& t : clients)
        t.join();
    ASSERT_FALSE(gave_up) << "a game was never answered for; seed " << seed;
    // answered holds ids, so this size also shows that all 120 games have different ids.
    ASSERT_EQ(answered.size(), games.size());

    // A game held by a killed server is taken again when its claim runs out.
    ASSERT_TRUE(wait_until([&] { return pending_count(database) == "0"; }, 180))
        << pending_count(database) << " games still pending; seed " << seed << "; log: " << read_file(server->log);
    for (const std::string& id : answered)
        EXPECT_EQ(game_state(server->port, id), "verified") << id << "; seed " << seed;
    // Resends did not add rows: one row a game.
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM games"), std::to_string(games.size()));
    // Every game found in any log was verified once in all the servers' logs together.
    for (const auto& [id, times] : verifications(logs))
        EXPECT_EQ(times, 1) << id << " was verified " << times << " times; seed " << seed;
    EXPECT_TRUE(stop_server(*server));
}

TEST_P(ServerDurability, ReverifyReportsOnlyAGameWhoseStoredResultWasChanged)
{
    const std::string database = fresh_database(GetParam());
    ASSERT_FALSE(database.empty());
    std::vector<std::string> ids;
    {
        ServerProcess server;
        std::string why;
        ASSERT_TRUE(start_server(server, options(database, {"--workers", "2"}), why)) << why;
        // Twelve games, samples 20 to 31.
        for (size_t i = 20; i < 32; i++) {
            const std::string bytes = sample_bytes(i);
            ASSERT_EQ(http_once(server.port, "POST", "/api/games", bytes).status, 202);
            ids.push_back(game_id(bytes));
        }
        ASSERT_TRUE(wait_until([&] { return pending_count(database) == "0"; }, 120)) << read_file(server.log);
        ASSERT_TRUE(stop_server(server));
    }
    // Run as its own program on the database after the server has stopped; a clean run exits 0 and
    // prints nothing.
    const std::vector<std::string> reverify = {CLIFFHOP_BUILD_DIR "/cliffhop-server", "reverify", "--database", database,
                                               "--data", CLIFFHOP_GAME_DATA, "--workers", "2"};
    std::string out;
    EXPECT_EQ(run_program(reverify, out), 0) << out;
    EXPECT_EQ(out, "");

    const std::string changed = ids[5];
    // Adds 7 to one stored score, so reverify must exit 1 with a single line that begins with that
    // game's id.
    ASSERT_TRUE(run_sql(database, "UPDATE games SET score = score + 7 WHERE id = '" + changed + "'"));
    EXPECT_EQ(run_program(reverify, out), 1) << out;
    // Position 0: the line begins with the changed id.
    EXPECT_EQ(out.find(changed), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "only that game: " << out;
    EXPECT_NE(out.find("this build gives score"), std::string::npos) << out;
    {
        // The table says so too, and keeps the game as it was.
        ServerProcess server;
        std::string why;
        // No workers: the server only answers, which is all that is needed to read the record.
        ASSERT_TRUE(start_server(server, options(database, {"--workers", "0"}), why)) << why;
        const json game = json::parse(http_once(server.port, "GET", "/api/games/" + changed).body);
        EXPECT_EQ(game["state"], "verified");
        // The mark reverify left on the changed game, while a game it did not report has none.
        EXPECT_NE(game["recheck"].get<std::string>().find("this build gives score"), std::string::npos) << game.dump();
        EXPECT_TRUE(json::parse(http_once(server.port, "GET", "/api/games/" + ids[4]).body)["recheck"].is_null());
        ASSERT_TRUE(stop_server(server));
    }
    // Put right, it is reported no more and its mark is taken away.
    ASSERT_TRUE(run_sql(database, "UPDATE games SET score = score - 7 WHERE id = '" + changed + "'"));
    EXPECT_EQ(run_program(reverify, out), 0) << out;
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM games WHERE recheck IS NOT NULL"), "0");
}

TEST_P(ServerDurability, ADatabaseOfANewerSchemaIsLeftAlone)
{
    const std::string database = fresh_database(GetParam());
    ASSERT_FALSE(database.empty());
    {
        ServerProcess server;
        std::string why;
        ASSERT_TRUE(start_server(server, options(database, {"--workers", "0"}), why)) << why;
        ASSERT_TRUE(stop_server(server));
    }
    // The first start writes schema version 1.
    EXPECT_EQ(sql_value(database, "SELECT version FROM schema_version"), "1");
    ASSERT_TRUE(run_sql(database, "UPDATE schema_version SET version = 99"));
    ServerProcess server;
    std::string why;
    // The server will not start on a database of version 99, names the version in its reason, and
    // leaves the row as it was.
    EXPECT_FALSE(start_server(server, options(database, {"--workers", "0"}), why));
    EXPECT_NE(why.find("schema version 99"), std::string::npos) << why;
    EXPECT_EQ(sql_value(database, "SELECT version FROM schema_version"), "99");
}

INSTANTIATE_TEST_SUITE_P(Databases, ServerDurability, ::testing::Values(SQLITE, POSTGRES),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(backend_name(info.param)); });

// The tables as a comparison sees them: every field but the time a game was sent.
json tables_without_times(int port)
{
    // Three modes, two skills, and both the default and all=1 views: twelve tables keyed by their
    // path, with "submitted" removed since the times of one run cannot match another's.
    json all = json::object();
    for (const char* mode : {"classic", "arcade", "adrenaline"})
        for (const char* skill : {"easy", "hard"})
            for (const char* which : {"", "&all=1"}) {
                const std::string path = std::string("/api/tables/") + mode + "/" + skill + "?limit=1000" + which;
                json table = json::parse(http_once(port, "GET", path).body);
                for (json& e : table["entries"])
                    e.erase("submitted");
                all[path] = table;
            }
    return all;
}

TEST(ServerShared, TwoServersOnOnePostgresVerifyEachGameOnceAndRankAsOneServerDoes)
{
    const std::string database = fresh_database(POSTGRES);
    ASSERT_FALSE(database.empty());
    // Each of the 500 games is sent to both servers, so every game arrives twice.
    constexpr size_t COUNT = 500;
    std::vector<std::string> games;
    for (size_t i = 0; i < COUNT; i++)
        games.push_back(sample_bytes(i));

    ServerProcess first, second;
    std::string why;
    ASSERT_TRUE(start_server(first, options(database, {"--workers", "2"}), why)) << why;
    ASSERT_TRUE(start_server(second, options(database, {"--workers", "2"}), why)) << why;
    // Both are sent every game at once.
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int port : {first.port, second.port})
        clients.emplace_back([&, port] {
            HttpClient client;
            client.port = port;
            for (const std::string& g : games) {
                const HttpAnswer a = http_call(client, "POST", "/api/games", g);
                // The second arrival of a game is answered 200 as known; anything else counts as
                // refused.
                if (a.status != 202 && a.status != 200)
                    refused++;
            }
        });
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(refused, 0);
    ASSERT_TRUE(wait_until([&] { return pending_count(database) == "0"; }, 400))
        << pending_count(database) << " still pending";
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM games WHERE state = 'verified'"), std::to_string(COUNT));
    const std::map<std::string, int> times = verifications({first.log, second.log});
    // Every game appears in some log, and the loop below checks each was verified once.
    EXPECT_EQ(times.size(), COUNT);
    int by_first = 0;
    for (const auto& [id, n] : times)
        EXPECT_EQ(n, 1) << id << " verified " << n << " times";
    std::istringstream lines(read_file(first.log));
    // Verification lines in the first server's log only: a count between 0 and COUNT shows both
    // servers did work.
    for (std::string line; std::getline(lines, line);)
        by_first += line.find(" verified ") != std::string::npos;
    EXPECT_GT(by_first, 0) << "the first server verified nothing";
    EXPECT_LT(by_first, static_cast<int>(COUNT)) << "the second server verified nothing";
    const json shared = tables_without_times(first.port);
    // Both servers read the same shared table.
    EXPECT_EQ(tables_without_times(second.port), shared);
    // The order the shared table took them in, given to one server alone.
    std::vector<std::string> order;
    // The dump gives the order in which the shared table took the games.
    std::istringstream dump(http_once(first.port, "GET", "/api/dump").body);
    for (std::string line; std::getline(dump, line);)
        order.push_back(json::parse(line)["id"]);
    ASSERT_EQ(order.size(), COUNT);
    EXPECT_TRUE(stop_server(first));
    EXPECT_TRUE(stop_server(second));

    std::map<std::string, std::string> by_id;
    // Maps each id back to its bytes so the games can be sent again in the dump's order.
    for (const std::string& g : games)
        by_id[game_id(g)] = g;
    // The same games sent in that order to one server on SQLite must give tables equal in every
    // field but the time, so ranking depends only on the order the games were taken.
    const std::string alone_database = fresh_database(SQLITE);
    ServerProcess alone;
    ASSERT_TRUE(start_server(alone, options(alone_database, {"--workers", "2"}), why)) << why;
    HttpClient client;
    client.port = alone.port;
    for (const std::string& id : order)
        ASSERT_EQ(http_call(client, "POST", "/api/games", by_id[id]).status, 202);
    ASSERT_TRUE(wait_until([&] { return pending_count(alone_database) == "0"; }, 400));
    EXPECT_EQ(tables_without_times(alone.port), shared);
    EXPECT_TRUE(stop_server(alone));
}

}  // namespace
