// An SDL surface's pixels as the game's presenter takes them, the same on SDL 1.2 and SDL 2.
#pragma once
#include <SDL.h>

#include "platform/display.h"

// An empty buffer for no surface.
inline PixelBuffer surface_pixels(SDL_Surface* s)
{
    PixelBuffer b;
    if (s == nullptr || s->format == nullptr)
        return b;
    b.pixels = static_cast<uint8_t*>(s->pixels);
    b.width = s->w;
    b.height = s->h;
    b.pitch = s->pitch;
    b.layout = {s->format->BytesPerPixel, s->format->Rmask, s->format->Gmask, s->format->Bmask};
    return b;
}
