// Ticks and sleeping: the millisecond count frames are paced by, from the browser's clock.
#include "platform/clock.h"

#include <emscripten.h>

namespace {
const double start_ms = emscripten_get_now();
}  // namespace

uint32_t ticks_ms()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now() - start_ms));
}

void sleep_ms(uint32_t)
{
    // The browser calls the game once per frame and must never be held up: the page's frame loop
    // does the waiting, so nothing here ever sleeps.
}
