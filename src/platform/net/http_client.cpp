// The desktop's HTTP client (libcurl): bounded GET and POST to the world table, callable from any thread.
#include "platform/net/http_client.h"

#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// request checks addresses with url_problem, which is defined further down.
std::string url_problem(const std::string& url, bool server_address);

bool curl_ready()
{
    // curl_global_init is not safe to run twice at once; the first request of any thread does it.
    static std::once_flag once;
    // A failed global init is never tried again: `ready` stays false, and every later request
    // reports that the library did not start.
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

// Shared by take_bytes and progress through libcurl's user pointer. It lives on request's stack
// only for the one curl_easy_perform.
struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLong = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t take_bytes(char* data, size_t size, size_t count, void* user)
{
    Transfer& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The body never grows past maxBytes, so the subtraction cannot wrap. With maxBytes 1024 and
    // 1000 bytes held, a 100-byte chunk finds only 24 free and ends the transfer.
    if (n > t.maxBytes - t.body.size()) {
        t.tooLong = true;
        return 0;   // libcurl ends the transfer with a write error
    }
    t.body.append(data, n);
    return n;
}

// A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which request
// reports as "stopped".
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const Transfer& t = *static_cast<const Transfer*>(user);
    return t.cancel != nullptr && t.cancel->load() ? 1 : 0;
}

// Deleters for unique_ptr, so that every early return in request and url_problem frees libcurl's
// handles.
struct CurlUrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The part of the address libcurl found, "" when there is none.
std::string url_part(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return "";
    std::string s = text;
    // The text was allocated by libcurl, so it is copied and then handed back with curl_free.
    curl_free(text);
    return s;
}

HttpReply request(const std::string& url, const std::string* post_body, const std::string& content_type,
                   const HttpLimits& limits)
{
    HttpReply answer;
    // The address is checked with queries allowed, since table requests carry "?limit=…".
    answer.error = url_problem(url, false);
    if (!answer.error.empty())
        return answer;
    if (!curl_ready()) {
        answer.error = "the HTTP library did not start";
        return answer;
    }
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        answer.error = "the HTTP library did not start";
        return answer;
    }
    Transfer t;
    t.maxBytes = limits.maxBytes;
    t.cancel = limits.cancel;
    CURL* c = curl.get();
    // libcurl writes its own reason here on failure. It starts empty, so the strerror fallback
    // below can tell when nothing was written.
    char message[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never followed: the table's answers are never redirects, and a redirect could lead anywhere.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Requests run on a thread of their own: no signals, so a slow name lookup cannot hit another thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalMs);
    // When the server announces a length above the limit, the transfer fails at once with
    // CURLE_FILESIZE_EXCEEDED. An unannounced length is caught by take_bytes instead.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "cliffhop");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_bytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Without this, libcurl never calls progress, and the cancel flag would go unread.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    std::unique_ptr<curl_slist, CurlListFree> headers;
    if (post_body != nullptr) {
        // libcurl does not copy the header list, so `headers` keeps it alive until perform
        // returns. The posted body likewise stays the caller's string.
        headers.reset(curl_slist_append(nullptr, ("Content-Type: " + content_type).c_str()));
        // No "Expect: 100-continue": the body is small and the wait for a go-ahead only slows it.
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    }
    const CURLcode result = curl_easy_perform(c);
    // Any HTTP status counts as an answer here: a 404 comes back with its body and an empty error,
    // and the callers judge the status.
    if (result == CURLE_OK) {
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
        answer.body = std::move(t.body);
        return answer;
    }
    // tooLong is tested first because take_bytes's refusal reaches here as a write error, not as
    // CURLE_FILESIZE_EXCEEDED.
    if (t.tooLong || result == CURLE_FILESIZE_EXCEEDED)
        answer.error = "the answer is longer than " + std::to_string(limits.maxBytes) + " bytes";
    else if (result == CURLE_ABORTED_BY_CALLBACK)
        answer.error = "stopped";
    else if (result == CURLE_OPERATION_TIMEDOUT)
    {
        char seconds[32];
        // With totalMs 20000 this gives "nothing came within 20.0 s".
        std::snprintf(seconds, sizeof seconds, "%.1f", limits.totalMs / 1000.0);
        answer.error = std::string("nothing came within ") + seconds + " s";
    }
    else
        answer.error = message[0] != '\0' ? message : curl_easy_strerror(result);
    return answer;
}

}  // namespace

std::string http_url_problem(const std::string& url)
{
    // The player's server address is checked with queries refused.
    return url_problem(url, true);
}

namespace {

// A server's address, as a player gives it, holds no query; a request's may.
std::string url_problem(const std::string& url, bool server_address)
{
    if (url.empty())
        return "no address given";
    if (url.size() > 2000)
        return "the address is too long";
    // Spaces, control bytes and every byte of 127 or more (so any UTF-8) are refused before
    // libcurl parses the address.
    for (unsigned char ch : url)
        if (ch <= ' ' || ch >= 127)
            return "the address holds a space or a control character";
    std::unique_ptr<CURLU, CurlUrlFree> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return "\"" + url + "\" is no address (write it as http://host:port or https://host)";
    const std::string scheme = url_part(u.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        return "only http:// and https:// addresses are taken, not " + scheme + "://";
    if (url_part(u.get(), CURLUPART_HOST).empty())
        return "the address names no host";
    if (!url_part(u.get(), CURLUPART_USER).empty())
        return "the address holds a user name";
    if (server_address && !url_part(u.get(), CURLUPART_QUERY).empty())
        return "the address holds a query";
    if (!url_part(u.get(), CURLUPART_FRAGMENT).empty())
        return "the address holds a fragment";
    return "";
}

}  // namespace

std::string http_join(const std::string& server, const std::string& path)
{
    std::string base = server;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + path;
}

HttpReply http_get(const std::string& url, const HttpLimits& limits)
{
    // A GET sends no body, so the content type goes unused.
    return request(url, nullptr, "", limits);
}

HttpReply http_post(const std::string& url, const std::string& body, const std::string& content_type,
                     const HttpLimits& limits)
{
    return request(url, &body, content_type, limits);
}
