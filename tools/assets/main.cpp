// cliffhop-assets DIR: writes the game data folder; cliffhop-assets --icons DIR: the desktop icons.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "assets.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        make_icons(argv[2]);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: cliffhop-assets DIR | --icons DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::error_code ec;
    for (const char* sub : {"", "/Images", "/bscript", "/sounds", "/music", "/font"}) {
        std::filesystem::create_directories(dir + sub, ec);
        if (ec) {
            std::fprintf(stderr, "cliffhop-assets: cannot create %s%s: %s\n", dir.c_str(), sub, ec.message().c_str());
            return 1;
        }
    }
    try {
        make_pictures(dir);
        make_level_scripts(dir);
        make_sounds(dir);
        make_music(dir);
    } catch (const std::exception& e) {
        // A file that cannot be written, or a level whose rock would not stand out.
        std::fprintf(stderr, "cliffhop-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
