// The world table's HTTP API: JSON answers to the requests under /api/, whatever serves them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db_pool.h"
#include "verifier.h"

struct ApiRequest {
    std::string method;   // GET (HEAD is answered as GET), POST ...
    std::string path;     // /api/...
    std::map<std::string, std::string> query;
    std::string body;
};

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool dump = false;    // the body is the dump, streamed page by page (api_dump_page)
};

struct ApiContext {
    DbPool* pool = nullptr;
    Verifiers* verifiers = nullptr;
};

ApiResponse api_answer(ApiContext& context, const ApiRequest& request);
// The next lines of the dump after the game of seq `after` (moved on past them); "" at its end. False
// when the database did not answer.
bool api_dump_page(DbPool& pool, int64_t& after, std::string& lines);
// An answer {"error": message}.
ApiResponse api_error(int status, const std::string& message);
