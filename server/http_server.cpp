// The HTTP side of the server (libmicrohttpd): the API under /api/ and the browser game's files at /.
#include "http_server.h"

#include <arpa/inet.h>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <microhttpd.h>
#include <netdb.h>
#include <thread>
#include <unistd.h>

#include "game_rules.h"
#include "log.h"
#include "static_files.h"
#include "verifier.h"

namespace {

// A client that sends nothing for this long is let go: slow clients cannot hold connections.
constexpr unsigned CONNECTION_IDLE_SECONDS = 15;
constexpr unsigned CONNECTIONS_MAX = 1000;
// Connections one address may hold at once (not behind a proxy, where every client has its address).
constexpr unsigned CONNECTIONS_PER_ADDRESS = 64;
// The memory of one connection, which bounds its request line and headers (more is answered 431).
constexpr size_t CONNECTION_MEMORY = 32 * 1024;

// What a request gathers between the calls libmicrohttpd makes for it.
struct RequestState {
    std::string body;
    bool tooLarge = false;
    bool refused = false;   // answered before its body (a limit); the rest of it is dropped
};

struct DumpState {
    DbPool* pool = nullptr;
    int64_t after = 0;
    std::string pending;
    size_t sent = 0;
    bool ended = false;
};

MHD_Result queue(MHD_Connection* connection, const ApiResponse& answer)
{
    MHD_Response* response = MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()),
                                                             MHD_RESPMEM_MUST_COPY);
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : answer.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return result;
}

ssize_t dump_more(void* cls, uint64_t, char* buffer, size_t max)
{
    DumpState& d = *static_cast<DumpState*>(cls);
    while (d.sent == d.pending.size()) {
        if (d.ended)
            return MHD_CONTENT_READER_END_OF_STREAM;
        d.sent = 0;
        if (!api_dump_page(*d.pool, d.after, d.pending)) {
            // Cut short: the client sees a broken chunked body, never a dump that looks whole.
            log_line("the dump was cut short: the database did not answer");
            return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        d.ended = d.pending.empty();
    }
    const size_t n = std::min(max, d.pending.size() - d.sent);
    std::memcpy(buffer, d.pending.data() + d.sent, n);
    d.sent += n;
    return static_cast<ssize_t>(n);
}

MHD_Result queue_dump(MHD_Connection* connection, DbPool& pool)
{
    auto* state = new DumpState;   // freed by libmicrohttpd through the callback below
    state->pool = &pool;
    MHD_Response* response = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, 64 * 1024, dump_more, state, [](void* cls) { delete static_cast<DumpState*>(cls); });
    if (response == nullptr) {
        delete state;
        return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Type", "application/x-ndjson");
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result queue_file(MHD_Connection* connection, const HttpServer& server, const char* url, const char* method)
{
    if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
        ApiResponse r = api_error(405, "the game's files take GET and HEAD");
        r.headers.emplace_back("Allow", "GET, HEAD");
        return queue(connection, r);
    }
    if (server.webFolder.empty())
        return queue(connection, api_error(404, "this server serves no browser game (see --web)"));
    const char* accept = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Accept-Encoding");
    StaticFile f = open_static_file(server.webFolder, url, accept);
    if (f.status != 200)
        return queue(connection, api_error(f.status, f.status == 404 ? "no such file" : "a path no file has"));
    MHD_Response* response = MHD_create_response_from_fd(static_cast<uint64_t>(f.size), f.fd);
    if (response == nullptr) {
        close(f.fd);
        return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Type", f.contentType.c_str());
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (f.gzip)
        MHD_add_response_header(response, "Content-Encoding", "gzip");
    if (f.hasGzip)
        MHD_add_response_header(response, "Vary", "Accept-Encoding");
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result collect_query(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    auto& query = *static_cast<std::map<std::string, std::string>*>(cls);
    if (key != nullptr && query.size() < 32)
        query[key] = value != nullptr ? value : "";
    return MHD_YES;
}

ApiResponse too_many(int seconds)
{
    ApiResponse r = api_error(429, "too many requests from your address; try again in " + std::to_string(seconds) + " s");
    r.headers.emplace_back("Retry-After", std::to_string(seconds));
    return r;
}

std::string peer_of(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info != nullptr && info->client_addr != nullptr ? address_text(info->client_addr) : "";
}

MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char* upload_data, size_t* upload_data_size, void** con_cls)
{
    HttpServer& server = *static_cast<HttpServer*>(cls);
    const bool submitting = std::strcmp(method, "POST") == 0 && std::strcmp(url, "/api/games") == 0;
    if (*con_cls == nullptr) {
        auto* state = new RequestState;   // freed when the request completes (request_done)
        *con_cls = state;
        const std::string client =
            client_address(peer_of(connection),
                           MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Forwarded-For"),
                           server.trustedProxies);
        const int64_t now = now_ms();
        int wait = rate_take(server.requests, client, now);
        if (wait == 0 && submitting)
            wait = rate_take(server.submissions, client, now);
        if (wait > 0) {
            state->refused = true;
            return queue(connection, too_many(wait));
        }
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        if (length != nullptr && std::strtoull(length, nullptr, 10) > GAME_BYTES_MAX) {
            state->refused = true;
            return queue(connection, api_error(413, "a replay is at most " + std::to_string(GAME_BYTES_MAX) + " bytes"));
        }
        return MHD_YES;
    }
    RequestState& state = *static_cast<RequestState*>(*con_cls);
    if (*upload_data_size > 0) {
        if (!state.refused && !state.tooLarge) {
            if (state.body.size() + *upload_data_size > GAME_BYTES_MAX) {
                state.tooLarge = true;
                state.body = std::string();
            } else {
                state.body.append(upload_data, *upload_data_size);
            }
        }
        *upload_data_size = 0;
        return MHD_YES;
    }
    if (state.refused)
        return MHD_YES;
    if (state.tooLarge)
        return queue(connection, api_error(413, "a replay is at most " + std::to_string(GAME_BYTES_MAX) + " bytes"));
    if (std::strncmp(url, "/api/", 5) != 0 && std::strcmp(url, "/api") != 0)
        return queue_file(connection, server, url, method);
    ApiRequest request;
    request.method = method;
    request.path = url;
    request.body = std::move(state.body);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect_query, &request.query);
    const ApiResponse r = api_answer(server.api, request);
    if (r.dump)
        return queue_dump(connection, *server.api.pool);
    return queue(connection, r);
}

void request_done(void*, MHD_Connection*, void** con_cls, MHD_RequestTerminationCode)
{
    delete static_cast<RequestState*>(*con_cls);
    *con_cls = nullptr;
}

void log_library(void*, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == ' '))
        text[--n] = '\0';
    log_line("http: %s", text);
}

// host:port or [v6]:port into an address to bind.
bool parse_listen(const std::string& listen, sockaddr_storage& address, socklen_t& size, std::string& why)
{
    std::string host, port;
    if (!listen.empty() && listen[0] == '[') {
        const size_t close = listen.find("]:");
        if (close == std::string::npos) {
            why = "--listen takes HOST:PORT or [IPv6]:PORT, not " + listen;
            return false;
        }
        host = listen.substr(1, close - 1);
        port = listen.substr(close + 2);
    } else {
        const size_t colon = listen.rfind(':');
        if (colon == std::string::npos) {
            why = "--listen takes HOST:PORT, not " + listen;
            return false;
        }
        host = listen.substr(0, colon);
        port = listen.substr(colon + 1);
    }
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) > 65535) {
        why = "no port in --listen " + listen;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const int err = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
    if (err != 0 || found == nullptr) {
        why = "cannot listen on " + listen + ": " + gai_strerror(err);
        return false;
    }
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    size = found->ai_addrlen;
    freeaddrinfo(found);
    return true;
}

}  // namespace

std::string address_text(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

std::string client_address(const std::string& peer, const char* forwardedFor, const std::set<std::string>& trusted)
{
    std::string client = peer;
    if (forwardedFor != nullptr && trusted.count(peer) != 0) {
        // The proxy appends the address it saw: the last one is the only one it vouches for.
        std::string last = forwardedFor;
        const size_t comma = last.rfind(',');
        if (comma != std::string::npos)
            last = last.substr(comma + 1);
        last.erase(0, last.find_first_not_of(" \t"));
        last.erase(last.find_last_not_of(" \t") + 1);
        in6_addr v6{};
        in_addr v4{};
        if (inet_pton(AF_INET, last.c_str(), &v4) == 1 || inet_pton(AF_INET6, last.c_str(), &v6) == 1)
            client = last;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, client.c_str(), &v6) == 1) {
        // An IPv4 client reached over IPv6 is its IPv4 address; any other counts by its /64.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
            return text;
        }
        std::memset(&v6.s6_addr[8], 0, 8);
        char text[INET6_ADDRSTRLEN];
        inet_ntop(AF_INET6, &v6, text, sizeof text);
        return std::string(text) + "/64";
    }
    return client;
}

bool http_start(HttpServer& server, const std::string& listen, std::string& why)
{
    sockaddr_storage address{};
    socklen_t size = 0;
    if (!parse_listen(listen, address, size, why))
        return false;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
    if (address.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = std::max(4u, 2 * (cores == 0 ? 1 : cores));
    // Behind a proxy every client comes from the proxy's address: only the rate limits tell them apart.
    const unsigned per_address = server.trustedProxies.empty() ? CONNECTIONS_PER_ADDRESS : 0;
    server.daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &answer, &server, MHD_OPTION_EXTERNAL_LOGGER, &log_library, nullptr,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_TIMEOUT, CONNECTION_IDLE_SECONDS,
        MHD_OPTION_CONNECTION_LIMIT, CONNECTIONS_MAX, MHD_OPTION_PER_IP_CONNECTION_LIMIT, per_address,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, CONNECTION_MEMORY, MHD_OPTION_NOTIFY_COMPLETED, &request_done, nullptr,
        MHD_OPTION_END);
    (void)size;
    if (server.daemon == nullptr) {
        why = "cannot listen on " + listen + " (in use, or not an address of this machine)";
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(server.daemon, MHD_DAEMON_INFO_BIND_PORT);
    server.port = info != nullptr ? info->port : 0;
    return true;
}

void http_stop(HttpServer& server)
{
    if (server.daemon != nullptr)
        MHD_stop_daemon(server.daemon);
    server.daemon = nullptr;
}
