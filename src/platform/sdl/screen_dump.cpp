// For the session tests: the picture a desktop build presents, written on request, the game then stood still for a screenshot.
#include "platform/sdl/screen_dump.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/world.h"
#include "platform/display.h"
#include "platform/image_file.h"

namespace {

volatile std::sig_atomic_t dump_requested = 0;
std::string dump_path;
// The world on the screen, whose state the dump notes beside the picture.
const World* dumpWorld = nullptr;

void request_screen_dump(int)
{
    dump_requested = 1;
}

}  // namespace

void install_screen_dump_hook(const World& shown)
{
    dumpWorld = &shown;
    const char* path = std::getenv("CLIFFHOP_SCREEN_DUMP");
    if (path == nullptr || *path == '\0')
        return;
    dump_path = path;
    std::signal(SIGUSR1, request_screen_dump);
}

void screen_dump_if_asked(const Picture& picture)
{
    if (dump_requested == 0)
        return;
    dump_requested = 0;
    // The picture as presented, as a 24-bit BMP: each channel's bits widened as the display widens them.
    const std::string part = dump_path + ".part";
    if (save_picture_file(picture, part))
        std::rename(part.c_str(), dump_path.c_str());
    // Beside it, what the game was doing, so a session can tell a pause from a frozen picture.
    std::FILE* f = dumpWorld != nullptr ? std::fopen((dump_path + ".txt").c_str(), "w") : nullptr;
    if (f != nullptr) {
        const ScreenFlags& s = dumpWorld->screen;
        std::fprintf(f, "screenState %d\npaused %d\nmenuCursor %d\n", static_cast<int>(s.screenState),
                     static_cast<int>(s.paused), static_cast<int>(s.menuCursor));
        // The ship too: a session that steers by key steers by what the ship did, not by frames
        // counted, as a loaded machine lets the game run on between two looks.
        const Ship& ship = dumpWorld->ship;
        std::fprintf(f, "shipAngle %d\nshipX %d\nshipY %d\nlives %d\nscore %d\n", static_cast<int>(ship.angle),
                     static_cast<int>(ship.x >> 16), static_cast<int>(ship.y >> 16),
                     static_cast<int>(dumpWorld->gameRecord.lives), static_cast<int>(dumpWorld->gameRecord.score));
        std::fclose(f);
    }
    std::raise(SIGSTOP);
}
