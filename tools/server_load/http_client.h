// A small HTTP/1.1 client over TCP on this machine, for the server's tests and its load test: one
// connection kept open between requests, every wait bounded.
#pragma once
#include <map>
#include <string>
#include <vector>

struct HttpAnswer {
    int status = 0;                               // 0: no answer (see error)
    std::map<std::string, std::string> headers;   // names in lower case
    std::string body;
    std::string error;
};

struct HttpClient {
    std::string host = "127.0.0.1";
    std::string source;   // the local address to connect from ("" for any): 127.0.0.2 is another client
    int port = 0;
    int fd = -1;
    int timeoutMs = 20000;
    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();
};

// Sends one request (opening the connection when it is not open) and reads the whole answer.
// `headers` are extra lines such as "X-Forwarded-For: 10.0.0.1".
HttpAnswer http_call(HttpClient& client, const std::string& method, const std::string& path,
                     const std::string& body = "", const std::vector<std::string>& headers = {});
// The same on a connection of its own.
HttpAnswer http_once(int port, const std::string& method, const std::string& path, const std::string& body = "",
                     const std::vector<std::string>& headers = {}, int timeoutMs = 20000);
void http_close(HttpClient& client);
// A connection to the port (from the source address, when not empty), or -1.
int tcp_connect(const std::string& host, int port, int timeoutMs, const std::string& source = "");
