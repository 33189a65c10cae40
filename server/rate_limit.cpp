// Rate limits per client address, kept in memory only.
#include "rate_limit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// The map is cleared of full buckets (clients that have been away long enough) when it grows past
// this, so a flood of addresses cannot grow it without end.
constexpr size_t BUCKETS_BEFORE_SWEEP = 50000;

void refill(RateBucket& b, double perMinute, int64_t nowMs)
{
    const double elapsed = static_cast<double>(std::max<int64_t>(0, nowMs - b.lastMs)) / 60000.0;
    b.tokens = std::min(perMinute, b.tokens + elapsed * perMinute);
    b.lastMs = nowMs;
}
}  // namespace

int rate_take(RateLimiter& limiter, const std::string& client, int64_t nowMs)
{
    if (limiter.perMinute <= 0)
        return 0;
    std::lock_guard<std::mutex> hold(limiter.lock);
    if (limiter.buckets.size() >= BUCKETS_BEFORE_SWEEP) {
        for (auto it = limiter.buckets.begin(); it != limiter.buckets.end();) {
            refill(it->second, limiter.perMinute, nowMs);
            it = it->second.tokens >= limiter.perMinute ? limiter.buckets.erase(it) : std::next(it);
        }
        // Still too many busy clients to keep: the memory is worth more than their limits.
        if (limiter.buckets.size() >= 4 * BUCKETS_BEFORE_SWEEP)
            limiter.buckets.clear();
    }
    auto [it, fresh] = limiter.buckets.try_emplace(client);
    RateBucket& b = it->second;
    if (fresh) {
        b.tokens = limiter.perMinute;
        b.lastMs = nowMs;
    }
    refill(b, limiter.perMinute, nowMs);
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) * 60.0 / limiter.perMinute)));
}
