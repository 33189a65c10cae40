// Streams over the game's data files, for the SDL backends' own loaders.
#include "platform/sdl/file_stream.h"

#include <cstdio>

#include "core/files.h"

SDL_RWops* open_file_stream(const std::string& path)
{
    std::FILE* f = open_regular_file(path);
    if (f == nullptr)
        return nullptr;
    // The stream closes the file with itself.
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (rw == nullptr)
        std::fclose(f);
    return rw;
}
