// Ticks and sleeping: the millisecond count frames are paced by.
#include "platform/clock.h"

#include <SDL.h>

uint32_t ticks_ms()
{
    return SDL_GetTicks();
}

void sleep_ms(uint32_t ms)
{
    SDL_Delay(ms);
}
