// The display and the presenter on SDL 1.2: the game's 320 x 240 picture, scaled with sharp pixels onto the monitor or a window.
//
// The game draws every frame into its own 16-bit picture, whose pixels are exactly the ones it always
// had. Only here does that picture meet the real video surface: each game pixel becomes a block of
// display pixels (4 x 4 on a 1080p monitor), converted once through a table to whatever the display's
// pixels are.
#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <SDL.h>
#include <SDL_syswm.h>

#include "core/tables.h"
#include "platform/platform.h"
#include "platform/sdl/screen_dump.h"
#include "platform/sdl/surface_pixels.h"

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

// Where the window stands on the desktop (its frame's top-left, decorations and all), as the window
// system has it; false when that cannot be asked (no X11 window).
bool window_place(int& x, int& y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return false;
    Display* d = info.info.x11.display;
    if (info.info.x11.lock_func != nullptr)
        info.info.x11.lock_func();
    // Up to the window whose parent is the desktop: the window manager's frame, when there is one.
    Window w = info.info.x11.wmwindow != 0 ? info.info.x11.wmwindow : info.info.x11.window;
    bool found = false;
    for (int depth = 0; depth < 16 && w != 0; depth++) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, w, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0) {
            XWindowAttributes a;
            found = XGetWindowAttributes(d, w, &a) != 0;
            x = a.x;
            y = a.y;
            break;
        }
        w = parent;
    }
    if (info.info.x11.unlock_func != nullptr)
        info.info.x11.unlock_func();
    return found;
}

// The window's place before full screen, where it comes back to; unknown until it has one.
bool window_place_known = false;
int window_x = 0, window_y = 0;

void placed(SDL_Surface* s, const DisplayChoice& c)
{
    display = s;
    displayChoice = c;
    displayPicture = picture_rect(s->w, s->h, c.scale);
    present_repaint();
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
    return surface_pixels(display);
}

void toggle_fullscreen()
{
    const DisplayChoice before = displayChoice;
    DisplayChoice next = before;
    next.fullscreen = before.fullscreen != 0 ? 0 : 1;
    // A window goes back where it stood, not to the corner the library opens a new one in.
    if (next.fullscreen != 0)
        window_place_known = window_place(window_x, window_y);
    const bool back_in_place = next.fullscreen == 0 && window_place_known && std::getenv("SDL_VIDEO_WINDOW_POS") == nullptr;
    if (back_in_place) {
        const std::string place = std::to_string(window_x) + "," + std::to_string(window_y);
        setenv("SDL_VIDEO_WINDOW_POS", place.c_str(), 1);
    }
    if (open_display(next) != 0)
        open_display(before);
    if (back_in_place)
        unsetenv("SDL_VIDEO_WINDOW_POS");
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
    const PixelBuffer pixels = surface_pixels(display);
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
    screen_dump_if_asked(picture);
}
