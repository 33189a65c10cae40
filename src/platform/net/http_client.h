// The desktop's HTTP client (libcurl): bounded GET and POST to the world table, callable from any thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

// What one request may take. Every request has both time limits and a size limit: a server that
// never answers, or answers without end, costs a bounded wait and bounded memory.
struct HttpLimits {
    long connectMs = 5000;                  // to have a connection
    long totalMs = 20000;                   // for the whole request, connection included
    size_t maxBytes = 1024 * 1024;          // of the answer's body; more ends the transfer
    const std::atomic<bool>* cancel = nullptr;   // set from another thread: the transfer ends soon after
};

struct HttpReply {
    long status = 0;      // the HTTP status; 0 when no answer came
    std::string body;     // the answer's body (whole, or empty when the transfer failed)
    std::string error;    // why no whole answer came (empty when one did, whatever its status)
};

// Why a server's address cannot be used ("" when it can): only http and https, with a host, and
// without a query, a fragment or a user name in it.
std::string http_url_problem(const std::string& url);
// The address made of a server's address (as http_url_problem takes it) and an absolute path.
std::string http_join(const std::string& server, const std::string& path);

HttpReply http_get(const std::string& url, const HttpLimits& limits);
HttpReply http_post(const std::string& url, const std::string& body, const std::string& content_type,
                     const HttpLimits& limits);
