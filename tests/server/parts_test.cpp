// The server's parts on their own: client addresses, rate limits, the command line, ids and names.
#include <gtest/gtest.h>

#include <cstring>

#include "game_rules.h"
#include "http_server.h"
#include "options.h"
#include "rate_limit.h"

namespace {

// Each case gives the socket peer, the forwarded header (null when there is none), the set of
// trusted proxies and the client expected back. The header counts only when the peer is in that
// set and its last entry, trimmed, is an address. IPv6 clients come back as their /64 prefix, and
// an IPv4-mapped peer as its plain IPv4 address.
TEST(ServerParts, AClientIsThePeerUnlessATrustedProxyNamesIt)
{
    const std::set<std::string> proxy = {"127.0.0.1"};
    struct Case {
        const char* peer;
        const char* forwarded;
        const std::set<std::string>* trusted;
        const char* client;
    };
    // An empty set: with it no forwarded header is ever taken, whatever it says.
    const std::set<std::string> none;
    const Case cases[] = {
        {"192.0.2.7", nullptr, &none, "192.0.2.7"},
        {"192.0.2.7", "10.0.0.1", &none, "192.0.2.7"},        // nobody trusted: the header is anyone's
        {"192.0.2.7", "10.0.0.1", &proxy, "192.0.2.7"},       // not from the proxy
        {"127.0.0.1", "10.0.0.1", &proxy, "10.0.0.1"},
        {"127.0.0.1", "10.9.9.9, 10.0.0.1", &proxy, "10.0.0.1"},
        {"127.0.0.1", " 10.0.0.1 ", &proxy, "10.0.0.1"},
        {"127.0.0.1", "not-an-address", &proxy, "127.0.0.1"},
        {"127.0.0.1", "", &proxy, "127.0.0.1"},
        {"127.0.0.1", "2001:db8:1:2:3:4:5:6", &proxy, "2001:db8:1:2::/64"},
        {"2001:db8:aa:bb:1::9", nullptr, &none, "2001:db8:aa:bb::/64"},
        {"::ffff:192.0.2.9", nullptr, &none, "192.0.2.9"},
    };
    // The message names the peer and the header, so a failing case can be told from the others.
    for (const Case& c : cases)
        EXPECT_EQ(client_address(c.peer, c.forwarded, *c.trusted), c.client)
            << c.peer << " / " << (c.forwarded != nullptr ? c.forwarded : "(none)");
}

// rate_take answers 0 when it takes one from the client's allowance, otherwise the seconds to
// wait. Times are in milliseconds: at 60 a minute one comes back each second, so 1000 ms after
// emptying at 1000, the call at 2000 gets one.
TEST(ServerParts, ARateLimitAllowsAMinutesWorthAtOnceThenAsItGrowsBack)
{
    RateLimiter limiter;
    limiter.perMinute = 60;
    for (int i = 0; i < 60; i++)
        ASSERT_EQ(rate_take(limiter, "a", 1000), 0) << i;
    // The 61st call at the same instant is refused and told to wait 1 second.
    EXPECT_EQ(rate_take(limiter, "a", 1000), 1);
    EXPECT_EQ(rate_take(limiter, "b", 1000), 0) << "another client has its own";
    EXPECT_EQ(rate_take(limiter, "a", 2000), 0) << "one back after a second";
    EXPECT_EQ(rate_take(limiter, "a", 2000), 1);
    // Sixty seconds after the last take the allowance has grown back.
    EXPECT_EQ(rate_take(limiter, "a", 62000), 0);
    limiter.perMinute = 6;
    // Clearing the buckets forgets every client, so "c" starts with a full allowance at the new
    // rate.
    limiter.buckets.clear();
    for (int i = 0; i < 6; i++)
        rate_take(limiter, "c", 0);
    // At 6 a minute one comes back every 10 seconds, so an empty allowance says 10.
    EXPECT_EQ(rate_take(limiter, "c", 0), 10) << "told when to come back";
    RateLimiter off;
    // A limit of 0 turns limiting off: every call is taken.
    off.perMinute = 0;
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(rate_take(off, "a", 0), 0);
}

TEST(ServerParts, TheCommandLineHasUsefulDefaultsAndSaysWhatIsWrong)
{
    const ServerOptions d = parse_server_options({});
    EXPECT_EQ(d.command, "");
    EXPECT_EQ(d.listen, "127.0.0.1:8080");
    EXPECT_EQ(d.database, "");
    EXPECT_GE(d.workers, 1);
    EXPECT_TRUE(d.error.empty());
    // Both "--name value" and "--name=value" are read, and --trust-proxy may be repeated, keeping
    // its addresses in order.
    const ServerOptions o = parse_server_options({"reverify", "--database", "postgresql://u@h/db", "--workers=0",
                                                  "--trust-proxy", "10.0.0.1", "--trust-proxy", "::1", "--timeout", "5"});
    EXPECT_EQ(o.command, "reverify");
    EXPECT_EQ(o.database, "postgresql://u@h/db");
    EXPECT_EQ(o.workers, 0);
    EXPECT_EQ(o.seconds, 5);
    EXPECT_EQ(o.trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1"}));
    // Each list must set an error: a flag without its value, a word for a number, a zero timeout,
    // an unknown flag, "serve" and a negative limit.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--workers"}, {"--workers", "many"}, {"--timeout", "0"}, {"--frobnicate"},
                                               {"serve"}, {"--submit-limit", "-1"}})
        EXPECT_FALSE(parse_server_options(bad).error.empty()) << bad[0];
    EXPECT_TRUE(parse_server_options({"--help"}).help);
    // The first argument is used as the base only when it is absolute; otherwise the path is built
    // under the second, and with neither the answer is "".
    EXPECT_EQ(default_database_path("/x", "/home/p"), "/x/cliffhop-server/world.sqlite");
    EXPECT_EQ(default_database_path("relative", "/home/p"), "/home/p/.local/share/cliffhop-server/world.sqlite");
    EXPECT_EQ(default_database_path(nullptr, nullptr), "");
}

TEST(ServerParts, AGameIsKnownByTheSha256OfItsFileAndShownByItsTrimmedName)
{
    EXPECT_EQ(game_id("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(game_id(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Upper-case hex comes back lower-case; a short id or one with a character that is not hex
    // gives "".
    EXPECT_EQ(normal_game_id("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"), game_id("abc"));
    EXPECT_EQ(normal_game_id("ba7816bf"), "");
    EXPECT_EQ(normal_game_id(std::string(63, 'a') + "/"), "");
    // The braces zero the name field, so each memcpy below sets all eight bytes from a known
    // start.
    ReplayHeader h{};
    std::memcpy(h.name, " A B \0\0\0", 8);
    EXPECT_EQ(shown_name(h), "A B");
    std::memcpy(h.name, "ABCDEFGH", 8);
    EXPECT_EQ(shown_name(h), "ABCDEFGH") << "eight letters fill the field, no terminator";
    std::memcpy(h.name, "A\tB\0\0\0\0\0", 8);
    // A control character is shown as '?'.
    EXPECT_EQ(shown_name(h), "A?B");
    // A mode's word maps back to the same mode.
    for (int32_t mode : {GAME_MODE_CLASSIC, GAME_MODE_ARCADE, GAME_MODE_ADRENALINE})
        EXPECT_EQ(mode_of_word(mode_word(mode)), mode);
    EXPECT_EQ(mode_of_word("Classic"), 0);
    EXPECT_EQ(skill_of_word("hard"), SKILL_HARD);
    // An empty word is not a skill: -1.
    EXPECT_EQ(skill_of_word(""), -1);
}

}  // namespace
