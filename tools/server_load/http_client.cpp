// A small HTTP/1.1 client over TCP on this machine, every wait bounded.
#include "http_client.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline, never below 0, so a passed deadline makes poll return at
// once instead of waiting without end, as a negative timeout would.
int left_ms(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// A server may answer before the body is all sent (413 on the length alone) and then close; the
// answer is then already here, so sending stops as soon as there is something to read.
// Returns how much was sent.
size_t send_all(int fd, const std::string& data, Clock::time_point deadline)
{
    size_t done = 0;
    while (done < data.size()) {
        pollfd p{fd, POLLOUT | POLLIN, 0};
        const int ready = poll(&p, 1, left_ms(deadline));
        // Zero from poll is the deadline and a negative value a poll error; both return the count
        // sent so far, which http_call compares with the request's size.
        if (ready <= 0 || (p.revents & POLLIN) != 0)
            return done;
        // MSG_NOSIGNAL turns a send to a closed peer into an error return rather than SIGPIPE.
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        // The socket is non-blocking, so EAGAIN can still come after poll; the loop then polls
        // again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return done;
        done += static_cast<size_t>(n);
    }
    return done;
}

// More bytes into buffer; false at the end of the connection, an error or the deadline.
bool receive_more(int fd, std::string& buffer, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, left_ms(deadline));
        if (ready <= 0)
            return false;
        // Returns after the first recv that gives bytes, so each caller checks its own stopping
        // condition between reads.
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero is the peer's orderly close; either way the caller stops waiting.
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

HttpAnswer read_answer(HttpClient& client, const std::string& method, Clock::time_point deadline, bool& keep)
{
    HttpAnswer a;
    std::string buffer;
    size_t end;
    // Whatever arrives after the blank line stays in buffer as the start of the body.
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!receive_more(client.fd, buffer, deadline)) {
            a.error = buffer.empty() ? "no answer" : "the answer's head was cut short";
            return a;
        }
    }
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    size_t line_end = head.find("\r\n");
    const std::string status_line = head.substr(0, line_end);
    // "HTTP/1.1 200" is exactly 12 characters, so a line of this length has the three status
    // digits from offset 9; "HTTP/1.1 404 Not Found" gives 404.
    if (status_line.size() < 12 || status_line.compare(0, 5, "HTTP/") != 0) {
        a.error = "not an HTTP answer: " + status_line;
        return a;
    }
    a.status = std::atoi(status_line.c_str() + 9);
    // line_end is the CRLF ending the previous line; each pass takes the text up to the next CRLF
    // or the end of head. Lines without a colon are skipped, a repeated name keeps its last value,
    // and only leading blanks are trimmed from a value.
    while (line_end != std::string::npos) {
        const size_t next = head.find("\r\n", line_end + 2);
        const std::string line = head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            a.headers[lower(line.substr(0, colon))] = value;
        }
        line_end = next;
    }
    // operator[] gives "" for a missing header, so without "Connection: close" the connection is
    // kept.
    keep = lower(a.headers["connection"]) != "close";
    // These answers have no body, so nothing more is read.
    if (method == "HEAD" || a.status == 204 || a.status == 304)
        return a;
    if (lower(a.headers["transfer-encoding"]) == "chunked") {
        for (;;) {
            size_t crlf;
            while ((crlf = buffer.find("\r\n")) == std::string::npos)
                if (!receive_more(client.fd, buffer, deadline)) {
                    a.error = "the chunked body was cut short";
                    return a;
                }
            // Each chunk starts with its size in hex: "1a\r\n" gives 26, then 26 bytes and their
            // CRLF are awaited.
            const size_t size = std::strtoul(buffer.c_str(), nullptr, 16);
            buffer.erase(0, crlf + 2);
            // The two extra bytes are the CRLF after the chunk's data, dropped with it below.
            while (buffer.size() < size + 2)
                if (!receive_more(client.fd, buffer, deadline)) {
                    a.error = "the chunked body was cut short";
                    return a;
                }
            // For the last chunk the wait above has already taken the final empty line's CRLF.
            if (size == 0) {
                // Trailers are not sent by the servers tested; the empty line ends the body.
                return a;
            }
            a.body.append(buffer, 0, size);
            buffer.erase(0, size + 2);
        }
    }
    const auto length = a.headers.find("content-length");
    if (length != a.headers.end()) {
        const size_t size = std::strtoul(length->second.c_str(), nullptr, 10);
        while (buffer.size() < size)
            if (!receive_more(client.fd, buffer, deadline)) {
                a.error = "the body was cut short";
                return a;
            }
        a.body = buffer.substr(0, size);
        return a;
    }
    // Neither a length nor chunks: the body runs to the connection's end or the deadline, no error
    // is set, and the connection cannot be used again.
    while (receive_more(client.fd, buffer, deadline)) {
    }
    a.body = buffer;
    keep = false;
    return a;
}

}  // namespace

HttpClient::~HttpClient()
{
    http_close(*this);
}

// Safe to call twice; fd -1 marks the client closed, so the next http_call connects afresh.
void http_close(HttpClient& client)
{
    if (client.fd >= 0)
        close(client.fd);
    client.fd = -1;
}

// host and source must be numeric IPv4 addresses; inet_pton does no name lookup.
int tcp_connect(const std::string& host, int port, int timeoutMs, const std::string& source)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return -1;
    // Non-blocking so connect can be bounded by poll; the socket stays so, which is why send_all
    // and receive_more poll before each call.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    // Small requests go out at once instead of waiting on Nagle's delay; a failure here is
    // ignored.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
            bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    // EINPROGRESS is the normal start of a non-blocking connect; its outcome is read below through
    // SO_ERROR, such as a refused port.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t size = sizeof err;
    if (poll(&p, 1, timeoutMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0 || err != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

HttpAnswer http_call(HttpClient& client, const std::string& method, const std::string& path, const std::string& body,
                     const std::vector<std::string>& headers)
{
    // One deadline covers connecting, sending and reading, across both attempts.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(client.timeoutMs);
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + client.host + "\r\n";
    for (const std::string& h : headers)
        request += h + "\r\n";
    // POST and PUT always carry a length, "Content-Length: 0" when the body is empty.
    if (!body.empty() || method == "POST" || method == "PUT")
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n";
    request += body;
    // A kept connection the server has closed meanwhile gets one fresh try.
    for (int attempt = 0; attempt < 2; attempt++) {
        // Only a connection kept from an earlier call may have been closed by the server
        // meanwhile, so only then is a failure worth a retry.
        const bool reused = client.fd >= 0;
        if (client.fd < 0)
            client.fd = tcp_connect(client.host, client.port, left_ms(deadline), client.source);
        if (client.fd < 0) {
            HttpAnswer a;
            a.error = "cannot connect to port " + std::to_string(client.port);
            return a;
        }
        bool keep = false;
        HttpAnswer a;
        // Even a request cut short may have been answered before the server closed.
        const bool sent = send_all(client.fd, request, deadline) == request.size();
        a = read_answer(client, method, deadline, keep);
        if (!sent) {
            keep = false;   // the rest of the request would be read as the next one
            if (a.status == 0)
                a.error = "the request could not be sent";
        }
        // Closed when the server asked for it or gave no status, so the next call opens a new
        // connection.
        if (!keep || a.status == 0)
            http_close(client);
        // A fresh connection's answer or failure is returned as it is; only a reused one that gave
        // no status goes round again.
        if (a.status != 0 || !reused)
            return a;
    }
    HttpAnswer a;
    a.error = "no answer";
    return a;
}

// The client lives only for this call; its destructor closes the connection on return.
HttpAnswer http_once(int port, const std::string& method, const std::string& path, const std::string& body,
                     const std::vector<std::string>& headers, int timeoutMs)
{
    HttpClient client;
    client.port = port;
    client.timeoutMs = timeoutMs;
    return http_call(client, method, path, body, headers);
}
