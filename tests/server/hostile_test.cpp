// Clients that do not play fair: a flood from one address, slow clients holding connections, headers
// and bodies past every limit. The server answers the others all the while.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "game_rules.h"
#include "server_fixture.h"

using nlohmann::json;

namespace {

class ServerUnderAttack : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& more)
    {
        database = fresh_database(SQLITE);
        std::vector<std::string> o = {"--database", database, "--workers", "1"};
        o.insert(o.end(), more.begin(), more.end());
        std::string why;
        ASSERT_TRUE(start_server(server, o, why)) << why;
    }
    void TearDown() override
    {
        EXPECT_TRUE(stop_server(server)) << read_file(server.log);
    }
    // A plain request from a fresh connection, answered within a few seconds.
    void expect_answered(const std::string& why_now)
    {
        const auto began = std::chrono::steady_clock::now();
        const HttpAnswer a = http_once(server.port, "GET", "/api/tables/classic/easy", "", {}, 5000);
        EXPECT_EQ(a.status, 200) << why_now << ": " << a.error;
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << why_now;
    }
    std::string database;
    ServerProcess server;
};

TEST_F(ServerUnderAttack, AFloodFromOneAddressIsToldToWaitAndOthersAreAnswered)
{
    start({"--trust-proxy", "127.0.0.1", "--request-limit", "120", "--submit-limit", "10"});
    const std::vector<std::string> flooder = {"X-Forwarded-For: 10.0.0.1"};
    HttpClient client;
    client.port = server.port;
    int answered = 0, limited = 0;
    std::string retry_after;
    for (int i = 0; i < 200; i++) {
        const HttpAnswer a = http_call(client, "GET", "/api/tables/classic/easy", "", flooder);
        answered += a.status == 200;
        if (a.status == 429) {
            limited++;
            retry_after = a.headers.count("retry-after") ? a.headers.at("retry-after") : "";
            EXPECT_TRUE(json::parse(a.body)["error"].is_string());
        }
    }
    EXPECT_GE(answered, 120);
    EXPECT_LE(answered, 125) << "a minute's allowance at once, then as it grows back";
    EXPECT_EQ(answered + limited, 200);
    ASSERT_FALSE(retry_after.empty());
    EXPECT_GE(std::stoi(retry_after), 1);
    // The address the proxy vouches for is the last one: one a client put first changes nothing.
    EXPECT_EQ(http_call(client, "GET", "/api/dump", "", {"X-Forwarded-For: 10.9.9.9, 10.0.0.1"}).status, 429);
    EXPECT_EQ(http_call(client, "GET", "/api/dump", "", {"X-Forwarded-For: 10.0.0.2"}).status, 200);
    expect_answered("another address during the flood");

    // Games have a limit of their own, well below that of requests.
    int taken = 0, refused = 0;
    for (int i = 0; i < 15; i++) {
        const HttpAnswer a = http_call(client, "POST", "/api/games", "not a replay", {"X-Forwarded-For: 10.0.0.3"});
        taken += a.status == 400;
        refused += a.status == 429;
    }
    EXPECT_EQ(taken, 10);
    EXPECT_EQ(refused, 5);
}

TEST_F(ServerUnderAttack, WithoutATrustedProxyTheForwardedAddressIsIgnored)
{
    start({"--request-limit", "30"});
    HttpClient client;
    client.port = server.port;
    int limited = 0;
    for (int i = 0; i < 40; i++)
        limited += http_call(client, "GET", "/api/dump", "", {"X-Forwarded-For: 10.1.0." + std::to_string(i)}).status == 429;
    EXPECT_EQ(limited, 10);
}

TEST_F(ServerUnderAttack, SlowClientsHoldingConnectionsDoNotStopTheOthers)
{
    start({});
    // Another address on this machine (all of 127/8 is loopback) plays the slow clients: some send
    // half a request line, some a head and a little of a body they promise, then nothing.
    std::vector<int> held;
    for (int i = 0; i < 150; i++) {
        const int fd = tcp_connect("127.0.0.1", server.port, 2000, "127.0.0.2");
        if (fd < 0)
            continue;
        const std::string start = i % 2 == 0 ? "GET /api/tab" : "POST /api/games HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nab";
        if (send(fd, start.data(), start.size(), MSG_NOSIGNAL) < 0) {
            close(fd);
            continue;
        }
        held.push_back(fd);
    }
    EXPECT_GE(held.size(), 64u) << "the slow clients could not even connect";
    for (int i = 0; i < 20; i++)
        expect_answered("request " + std::to_string(i) + " beside " + std::to_string(held.size()) + " slow clients");
    const std::string game = sample_bytes(3);
    EXPECT_EQ(http_once(server.port, "POST", "/api/games", game).status, 202);
    for (int fd : held)
        close(fd);
}

TEST_F(ServerUnderAttack, HeadersAndBodiesPastTheLimitsAreRefused)
{
    start({});
    // A head larger than a connection's memory.
    const HttpAnswer huge_head =
        http_once(server.port, "GET", "/api/dump", "", {"X-Filler: " + std::string(100000, 'a')}, 10000);
    EXPECT_TRUE(huge_head.status == 431 || huge_head.status == 413 || huge_head.status == 0)
        << huge_head.status << " " << huge_head.body;
    EXPECT_NE(huge_head.status, 200);
    expect_answered("after a huge head");

    // A body said to be too large is refused before it is sent.
    const int fd = tcp_connect("127.0.0.1", server.port, 2000);
    ASSERT_GE(fd, 0);
    const std::string head = "POST /api/games HTTP/1.1\r\nHost: x\r\nContent-Length: 500000000\r\n\r\n";
    ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    std::string answer;
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1) << "no answer to a body too large";
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 12);
    answer.assign(buffer, static_cast<size_t>(n));
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413") << answer;
    close(fd);

    // A body sent in chunks, with no length said, is cut off at the limit as well.
    const int chunked = tcp_connect("127.0.0.1", server.port, 2000);
    ASSERT_GE(chunked, 0);
    std::string request = "POST /api/games HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string piece(65536, 'z');
    char size_line[16];
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
    for (size_t sent = 0; sent <= GAME_BYTES_MAX; sent += piece.size())
        request += size_line + piece + "\r\n";
    request += "0\r\n\r\n";
    size_t at = 0;
    while (at < request.size()) {
        const ssize_t w = send(chunked, request.data() + at, request.size() - at, MSG_NOSIGNAL);
        if (w <= 0)
            break;
        at += static_cast<size_t>(w);
    }
    pollfd q{chunked, POLLIN, 0};
    ASSERT_EQ(poll(&q, 1, 10000), 1);
    const ssize_t m = recv(chunked, buffer, sizeof buffer, 0);
    ASSERT_GT(m, 12);
    EXPECT_EQ(std::string(buffer, 12), "HTTP/1.1 413");
    close(chunked);
    expect_answered("after bodies too large");
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM games"), "0");
}

}  // namespace
