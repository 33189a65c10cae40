// Streams over the game's data files, for the SDL backends' own loaders.
#pragma once
#include <string>
#include <SDL.h>

// A stream over a regular file, or nullptr (a missing file, a FIFO, a device, a directory): the
// game's pictures, sounds, font and music are read only from regular files, never waited on.
SDL_RWops* open_file_stream(const std::string& path);
