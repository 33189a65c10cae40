// The game's link to the world table against the real server on 127.0.0.1: the queue on disk, the
// game-side calls while a request hangs, the replay cache's bound, and world.cfg off.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game_rules.h"
#include "server_fixture.h"
#include "shell/world_link.h"

namespace {

// A port on 127.0.0.1 that listens and never accepts (nothing answers), or (not listening) that
// refuses, until a server is started on it.
struct Socket {
    // Same setup as the tool test's dead server: a port 0 bind lets the system choose, and a
    // closed socket frees the port. Here the freed port is later handed to a real server.
    int fd = -1;
    int port = 0;
    explicit Socket(bool listening)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        if (listening) {
            listen(fd, 8);
        } else {
            close(fd);
            fd = -1;
        }
    }
    ~Socket()
    {
        if (fd >= 0)
            close(fd);
    }
    // True when a connection waits to be taken.
    bool knocked() const
    {
        // A zero timeout makes this a check that never waits. poll ignores a negative fd, so a
        // closed Socket reports no knock.
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
};

// Skips every name starting with a dot, so hidden or temporary files are not counted as queue or
// cache entries.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Adds up the sizes of the names that names_in lists. Entries whose stat fails are skipped.
size_t bytes_in(const std::string& folder)
{
    size_t total = 0;
    for (const std::string& name : names_in(folder)) {
        struct stat st {};
        if (stat((folder + "/" + name).c_str(), &st) == 0)
            total += static_cast<size_t>(st.st_size);
    }
    return total;
}

void write_text(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The result of world_send_status is ignored, so an unknown ticket yields a default-constructed
// status.
WorldSendStatus status_of(int ticket)
{
    WorldSendStatus s;
    world_send_status(ticket, s);
    return s;
}

class WorldLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/cliffhop-world-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Short limits make a failed try and its retries happen within the tests' waits. At most
        // 400 ms passes between tries, and a hanging request gives up after 4 s.
        limits.connectMs = 2000;
        limits.totalMs = 4000;
        limits.retryFirstMs = 100;
        limits.retryLastMs = 400;
    }
    void TearDown() override
    {
        // The link is stopped before the server, so its thread is not mid-request against a server
        // that is going away. server.pid is set only when start_table ran.
        world_link_stop();
        if (server.pid > 0) {
            EXPECT_TRUE(stop_server(server)) << read_file(server.log);
        }
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    void start_table(const std::string& listen)
    {
        database = fresh_database(SQLITE);
        ASSERT_FALSE(database.empty());
        std::string why;
        ASSERT_TRUE(start_server(server, {"--database", database, "--workers", "2", "--submit-limit", "0",
                                          "--request-limit", "0", "--listen", listen},
                                 why))
            << why;
    }
    void use_server(int port) { write_text(folder + "/world.cfg", "server=http://127.0.0.1:" + std::to_string(port) + "/\n"); }

    std::string folder;
    std::string database;
    ServerProcess server;
    WorldLinkLimits limits;
};

TEST_F(WorldLink, AGameQueuedWhileTheServerIsDownIsSentOnceItAnswers)
{
    const Socket port(false);
    ASSERT_GT(port.port, 0);
    use_server(port.port);
    const std::string first = sample_bytes(5);
    const std::string second = sample_bytes(6);
    const std::string queue = folder + "/world-queue";

    // The first game waits on disk through a run that never reaches the server ...
    world_link_start(folder, limits);
    ASSERT_TRUE(world_link_on());
    std::string why;
    const int early = world_send_game(first, why);
    ASSERT_GT(early, 0) << why;
    ASSERT_TRUE(wait_until([&] { return !status_of(early).note.empty(); }, 30)) << "no failed try seen";
    EXPECT_EQ(status_of(early).stage, WORLD_SEND_QUEUED);
    EXPECT_NE(status_of(early).note.find("no answer"), std::string::npos) << status_of(early).note;
    world_link_stop();
    EXPECT_EQ(names_in(queue), std::vector<std::string>{game_id(first) + ".replay"});

    // ... and is taken up by the next; the second is queued while the server is still down and
    // retried until it answers.
    world_link_start(folder, limits);
    const int late = world_send_game(second, why);
    ASSERT_GT(late, 0) << why;
    EXPECT_EQ(world_send_game(second, why), late) << "the same game is one ticket";
    ASSERT_TRUE(wait_until([&] { return !status_of(late).note.empty(); }, 30));
    // The server takes the port the Socket freed, so the link's next retry reaches it without any
    // change to world.cfg.
    start_table("127.0.0.1:" + std::to_string(port.port));

    // The queued game asked for again is the one taken up from the queue, not a second copy.
    const int queued = world_send_game(first, why);
    ASSERT_GT(queued, 0) << why;
    // Each game must end verified with a rank. Afterwards the queue is empty, and the database
    // holds each game exactly once and two games in all.
    for (const int ticket : {queued, late}) {
        ASSERT_TRUE(wait_until([&] { return status_of(ticket).stage == WORLD_SEND_VERIFIED && status_of(ticket).rank > 0; }, 90))
            << "ticket " << ticket << ": stage " << status_of(ticket).stage << ", " << status_of(ticket).note;
    }
    EXPECT_TRUE(names_in(queue).empty());
    for (const std::string& game : {first, second})
        EXPECT_EQ(sql_value(database, "SELECT count(*) FROM games WHERE id = '" + game_id(game) + "'"), "1");
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM games"), "2");
    // Sent again, an answered game is not sent a second time: its ticket and its verdict stay.
    EXPECT_EQ(world_send_game(second, why), late);
    EXPECT_TRUE(names_in(queue).empty());

    // A refusal is final: the file leaves the queue with the server's reason.
    const int refused = world_send_game(first.substr(0, first.size() - 7), why);
    ASSERT_GT(refused, 0) << why;
    ASSERT_TRUE(wait_until([&] { return status_of(refused).stage == WORLD_SEND_REFUSED; }, 30));
    EXPECT_NE(status_of(refused).reason.find("truncated"), std::string::npos) << status_of(refused).reason;
    EXPECT_TRUE(names_in(queue).empty());
}

TEST_F(WorldLink, TheGameSideNeverWaitsWhileARequestHangs)
{
    const Socket silent(true);
    ASSERT_GT(silent.port, 0);
    use_server(silent.port);
    world_link_start(folder, limits);
    std::string why;
    const std::string game = sample_bytes(7);
    const std::string id = game_id(game);
    double longest = 0;
    const auto hung = [&] { return silent.knocked(); };
    // Every call the game makes, over and over, while the thread's request hangs.
    bool seen_hang = false;
    // Runs at most 2000 rounds and ends early once a hang has been seen and more than 200 rounds
    // are done. Every 50th round, until a hang is seen, it waits up to 0.2 s for the link's thread
    // to connect.
    for (int round = 0; round < 2000 && !(seen_hang && round > 200); round++) {
        const auto start = std::chrono::steady_clock::now();
        world_send_game(game, why);
        world_request_tables();
        world_table_view(round % TABLE_COUNT);
        world_request_replay(id);
        std::string path, error;
        world_replay_stage(id, path, error);
        WorldSendStatus s;
        world_send_status(1, s);
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // A knock means the thread has connected to the silent port and is now waiting on it, so
        // every call after this one ran while a request hung.
        seen_hang = seen_hang || hung();
        if (round % 50 == 49 && !seen_hang)
            wait_until(hung, 0.2);
    }
    EXPECT_TRUE(seen_hang) << "the thread never connected";
    std::printf("the longest game-side call while a request hung: %.3f ms\n", longest * 1000);
    // The bound is a tenth of the total limit: 0.1 × 4000 / 1000 = 0.4 s for the slowest round of
    // calls.
    EXPECT_LT(longest, 0.1 * limits.totalMs / 1000.0) << "a game-side call waited " << longest << " s";
    // Stopping ends the hanging request: it does not wait for its timeout.
    const auto stop_start = std::chrono::steady_clock::now();
    world_link_stop();
    // 3.5 s is below the 4 s total limit, so only cancelling the request can end stop this
    // quickly.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stop_start).count(), 3.5);
    // Nothing was answered: the game still waits in the queue for the next run.
    EXPECT_EQ(names_in(folder + "/world-queue"), std::vector<std::string>{id + ".replay"});
}

TEST_F(WorldLink, TheTablesComeAndTheReplayCacheKeepsItsBound)
{
    start_table("127.0.0.1:0");
    use_server(server.port);
    std::vector<std::string> games;
    for (size_t i = 10; i < 16; i++)
        games.push_back(sample_bytes(i));
    // The cache bound is two and a half times the first game's size. Each fetched replay is
    // checked against this bound on disk.
    limits.cacheBytes = games[0].size() * 2 + games[0].size() / 2;
    world_link_start(folder, limits);
    std::vector<int> tickets;
    std::string why;
    for (const std::string& g : games)
        tickets.push_back(world_send_game(g, why));
    for (int t : tickets)
        ASSERT_TRUE(wait_until([&] { return status_of(t).stage == WORLD_SEND_VERIFIED; }, 120)) << status_of(t).note;

    world_request_tables();
    // Waits until every table reports fetched. Each table's entries must be ranked 1, 2, 3 and so
    // on, name only games sent here, and carry a submitted value.
    ASSERT_TRUE(wait_until(
        [] {
            for (int t = 0; t < TABLE_COUNT; t++)
                if (!world_table_view(t).fetched)
                    return false;
            return true;
        },
        30));
    std::set<std::string> ours;
    for (const std::string& g : games)
        ours.insert(game_id(g));
    size_t rows = 0;
    for (int t = 0; t < TABLE_COUNT; t++) {
        const WorldTableView v = world_table_view(t);
        EXPECT_TRUE(v.error.empty()) << v.error;
        for (size_t r = 0; r < v.entries.size(); r++) {
            EXPECT_EQ(v.entries[r].rank, static_cast<int64_t>(r + 1));
            EXPECT_EQ(ours.count(v.entries[r].id), 1u) << v.entries[r].id;
            EXPECT_FALSE(v.entries[r].submitted.empty());
        }
        rows += v.entries.size();
    }
    EXPECT_GT(rows, 0u);

    for (const std::string& g : games) {
        const std::string id = game_id(g);
        world_request_replay(id);
        std::string path, error;
        ASSERT_TRUE(wait_until([&] { return world_replay_stage(id, path, error) >= WORLD_REPLAY_READY; }, 30));
        ASSERT_EQ(world_replay_stage(id, path, error), WORLD_REPLAY_READY) << error;
        EXPECT_EQ(read_file(path), g);
        EXPECT_LE(bytes_in(folder + "/world-cache"), limits.cacheBytes);
    }
    // A bad id is never asked for.
    world_request_replay("../" + std::string(61, 'a'));
    std::string path, error;
    EXPECT_EQ(world_replay_stage("../" + std::string(61, 'a'), path, error), WORLD_REPLAY_NONE);
}

TEST_F(WorldLink, WithoutAServerInWorldCfgNothingIsSent)
{
    const Socket silent(true);
    const std::string address = "http://127.0.0.1:" + std::to_string(silent.port);
    // In turn: no world.cfg, a blank server line, and a commented-out line. Each leaves the link
    // off. Send returns ticket 0, the tables stay unfetched, the listening port is never touched
    // and no queue entry appears.
    for (const std::string& config : {std::string(), std::string("server=\n"), "# server=" + address + "\n"}) {
        if (!config.empty())
            write_text(folder + "/world.cfg", config);
        world_link_start(folder, limits);
        EXPECT_FALSE(world_link_on());
        std::string why;
        EXPECT_EQ(world_send_game(sample_bytes(0), why), 0);
        world_request_tables();
        world_request_replay(std::string(64, 'a'));
        EXPECT_FALSE(world_table_view(0).fetched);
        world_link_stop();
    }
    EXPECT_FALSE(silent.knocked());
    EXPECT_TRUE(names_in(folder + "/world-queue").empty());
    // A world.cfg naming no address the game takes leaves it off too.
    write_text(folder + "/world.cfg", "server=file:///etc/passwd\n");
    world_link_start(folder, limits);
    EXPECT_FALSE(world_link_on());
}

}  // namespace
