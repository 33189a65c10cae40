// Rate limits per client address, kept in memory only: a client over its limit is told when to
// come back (429 with Retry-After).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

struct RateBucket {
    double tokens = 0;
    int64_t lastMs = 0;
};

struct RateLimiter {
    double perMinute = 60;    // 0: no limit
    std::mutex lock;
    std::unordered_map<std::string, RateBucket> buckets;
};

// Takes one request of the client's allowance: 0 when it may go on, else the seconds until it may.
// A client may use a minute's allowance at once, and then as it grows back.
int rate_take(RateLimiter& limiter, const std::string& client, int64_t nowMs);
