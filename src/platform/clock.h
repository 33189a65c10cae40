// Ticks and sleeping: the millisecond count frames are paced by.
#pragma once
#include <cstdint>

// Milliseconds since the platform started; wraps after 49 days.
uint32_t ticks_ms();
// Sleeps for about that many milliseconds.
void sleep_ms(uint32_t ms);
