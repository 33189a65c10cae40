// The HTTP side of the server (libmicrohttpd): the API under /api/ and the browser game's files
// at /, with limits on bodies, headers, slow clients and the rate of each client.
#pragma once
#include <set>
#include <string>

#include "api.h"
#include "rate_limit.h"

struct MHD_Daemon;

struct HttpServer {
    MHD_Daemon* daemon = nullptr;
    ApiContext api;
    std::string webFolder;                   // "": no browser game served
    std::set<std::string> trustedProxies;    // addresses whose X-Forwarded-For is believed
    RateLimiter requests;
    RateLimiter submissions;
    int port = 0;                            // the port listened on
};

// Listens on host:port (a port of 0 takes any free one). False and why when it cannot.
bool http_start(HttpServer& server, const std::string& listen, std::string& why);
void http_stop(HttpServer& server);

// The address a request comes from: the peer's, or, when the peer is a trusted proxy, the last
// address of the X-Forwarded-For it sent. An IPv6 client counts by its /64 network, as one household
// or host usually has a whole one. "" when there is none.
std::string client_address(const std::string& peer, const char* forwardedFor, const std::set<std::string>& trusted);
// The address of a sockaddr as text ("127.0.0.1", "::1").
std::string address_text(const struct sockaddr* address);
