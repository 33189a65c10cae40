// The display and the presenter: the game's 320 x 240 picture, scaled with sharp pixels onto the monitor or a window.
//
// The game draws every frame into its own 16-bit picture, whose pixels are exactly the ones it always
// had. Only here does that picture meet the real video surface: each game pixel becomes a block of
// display pixels (4 x 4 on a 1080p monitor), converted once through a table to whatever the display's
// pixels are.
#include "platform/display.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <SDL.h>

#include "core/screen_state.h"
#include "core/tables.h"
#include "platform/platform.h"

DisplayChoice displayChoice;
Rect displayPicture = {0, 0, 0, 0};
int32_t desktopWidth = 0;
int32_t desktopHeight = 0;
int32_t presentToDisplay = 1;

namespace {

// The real video surface (the monitor or the window); the game never draws on it, only the presenter.
SDL_Surface* display = nullptr;
int desktop_bits = 0;
// The SDL 1.2-on-SDL 2 layer shows an update of part of the display only some milliseconds later (at
// its next update or event poll), so the display would show the frame before; an update of the
// whole display it shows at once.
bool update_whole_display = false;
// Frames that still paint the whole display (borders included): two, for a double-buffered display.
int repaint_frames = 0;


volatile std::sig_atomic_t dump_requested = 0;
std::string dump_path;
// The world on the screen, whose state the dump notes beside the picture.
const World* dumpWorld = nullptr;

PixelBuffer buffer_of(SDL_Surface* s)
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

int bits_for_display()
{
    // A palette display would need a palette of the game's colours; let SDL convert from 16 bits instead.
    return desktop_bits >= 15 ? desktop_bits : 16;
}

SDL_Surface* set_mode(const DisplayChoice& c)
{
    int w, h;
    Uint32 flags = SDL_SWSURFACE;
    if (c.fullscreen != 0) {
        // The monitor's own resolution: no mode switch, the picture is scaled to it instead.
        w = desktopWidth > 0 ? desktopWidth : screen_width;
        h = desktopHeight > 0 ? desktopHeight : screen_height;
        flags |= SDL_FULLSCREEN;
    } else {
        int32_t k = window_scale(c.scale, desktopWidth, desktopHeight);
        w = screen_width * k;
        h = screen_height * k;
        flags |= SDL_RESIZABLE;
    }
    return SDL_SetVideoMode(w, h, bits_for_display(), flags);
}

void placed(SDL_Surface* s, const DisplayChoice& c)
{
    display = s;
    displayChoice = c;
    displayPicture = picture_rect(s->w, s->h, c.scale);
    present_repaint();
}

void request_screen_dump(int)
{
    dump_requested = 1;
}

// The picture as presented, in the colours the display got, as a 24-bit BMP; then stand still.
void write_screen_dump(const Picture& picture)
{
    dump_requested = 0;
    SDL_Surface* copy = SDL_CreateRGBSurface(SDL_SWSURFACE, picture.width, picture.height, 32, 0x00FF0000,
                                             0x0000FF00, 0x000000FF, 0);
    if (copy != nullptr) {
        scale_picture(picture, buffer_of(copy), Rect{0, 0, picture.width, picture.height});
        const std::string part = dump_path + ".part";
        if (SDL_SaveBMP(copy, part.c_str()) == 0)
            std::rename(part.c_str(), dump_path.c_str());
        SDL_FreeSurface(copy);
    }
    // Beside it, what the game was doing, so a session can tell a pause from a frozen picture.
    std::FILE* f = dumpWorld != nullptr ? std::fopen((dump_path + ".txt").c_str(), "w") : nullptr;
    if (f != nullptr) {
        const ScreenFlags& s = dumpWorld->screen;
        std::fprintf(f, "screenState %d\npaused %d\nmenuCursor %d\n", static_cast<int>(s.screenState),
                     static_cast<int>(s.paused), static_cast<int>(s.menuCursor));
        std::fclose(f);
    }
    std::raise(SIGSTOP);
}

}  // namespace

void note_desktop_size()
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    desktopWidth = info != nullptr ? info->current_w : 0;
    desktopHeight = info != nullptr ? info->current_h : 0;
    desktop_bits = info != nullptr && info->vfmt != nullptr ? info->vfmt->BitsPerPixel : 0;
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    presentToDisplay = std::strcmp(driver, "dummy") == 0 ? 0 : 1;
    update_whole_display = sdl_runtime().compat;
}

int open_display(const DisplayChoice& choice)
{
    DisplayChoice c = choice;
    SDL_Surface* s = set_mode(c);
    if (s == nullptr && platform_drop_renderer_choice())
        s = set_mode(c);
    if (s == nullptr && c.fullscreen != 0) {
        // No full screen to be had: a window still lets the game be played.
        c.fullscreen = 0;
        s = set_mode(c);
    }
    display = s;
    if (s == nullptr)
        return 1;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WM_SetCaption("Cliffhop", nullptr);
    placed(s, c);
    return 0;
}

bool display_open()
{
    return display != nullptr;
}

void close_display()
{
    display = nullptr;
}

PixelBuffer display_pixels()
{
    return buffer_of(display);
}

void toggle_fullscreen()
{
    const DisplayChoice before = displayChoice;
    DisplayChoice next = before;
    next.fullscreen = before.fullscreen != 0 ? 0 : 1;
    if (open_display(next) != 0)
        open_display(before);
}

void display_resized(int w, int h)
{
    if (display == nullptr || displayChoice.fullscreen != 0)
        return;
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == display->w && h == display->h)
        return;
    SDL_Surface* s = SDL_SetVideoMode(w, h, bits_for_display(), SDL_SWSURFACE | SDL_RESIZABLE);
    if (s == nullptr) {
        open_display(displayChoice);
        return;
    }
    DisplayChoice c = displayChoice;
    // The size the player gave the window is the one it opens at next time.
    if (c.scale != SCALE_FILL)
        c.scale = std::max(1, std::min(w / screen_width, h / screen_height));
    placed(s, c);
}

void present_repaint()
{
    repaint_frames = 2;
}

void present_frame(const Picture& picture)
{
    if (presentToDisplay == 0 || display == nullptr || picture_empty(picture))
        return;
    const bool whole = repaint_frames > 0;
    if (SDL_MUSTLOCK(display))
        SDL_LockSurface(display);
    const PixelBuffer pixels = buffer_of(display);
    if (whole) {
        fill_pixels(pixels, display_pixel(0, pixels.layout));
        repaint_frames--;
    }
    scale_picture(picture, pixels, displayPicture);
    if (SDL_MUSTLOCK(display))
        SDL_UnlockSurface(display);
    if ((display->flags & SDL_DOUBLEBUF) == SDL_DOUBLEBUF) {
        SDL_Flip(display);
    } else if (whole || update_whole_display) {
        SDL_UpdateRect(display, 0, 0, 0, 0);
    } else {
        // Only the picture changes from frame to frame; the black around it stays.
        const int x0 = std::max(0, displayPicture.x), y0 = std::max(0, displayPicture.y);
        const int x1 = std::min(display->w, displayPicture.x + displayPicture.w);
        const int y1 = std::min(display->h, displayPicture.y + displayPicture.h);
        if (x1 > x0 && y1 > y0)
            SDL_UpdateRect(display, x0, y0, static_cast<Uint32>(x1 - x0), static_cast<Uint32>(y1 - y0));
    }
    if (dump_requested != 0)
        write_screen_dump(picture);
}

void install_screen_dump_hook(const World& shown)
{
    dumpWorld = &shown;
    const char* path = std::getenv("CLIFFHOP_SCREEN_DUMP");
    if (path == nullptr || *path == '\0')
        return;
    dump_path = path;
    std::signal(SIGUSR1, request_screen_dump);
}
