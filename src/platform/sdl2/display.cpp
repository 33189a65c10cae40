// The display and the presenter on SDL 2: the game's picture scaled in whole multiples by the graphics card, or by the game where there is none.
//
// SDL 2 picks the renderer and the game asks for none. Where SDL's choice draws on a graphics card,
// the picture goes to a streaming texture and the renderer scales it by a whole number, nearest
// neighbour, which repeats each pixel exactly. The texture holds the display's own 24-bit colours,
// converted by the same table as on SDL 1.2: a 16-bit texture would be widened by the card with
// rounding, which gives other colours than the game's for some levels of every channel. Only a
// picture that is no whole multiple (fill, or a window smaller than the game) is scaled here, into
// a texture of its own size.
//
// Where SDL's choice draws on the processor (its software renderer, or OpenGL drawn by the
// processor, as in virtual machines and under Xvfb), a renderer would only do on the processor,
// at several times the cost, what the game's own scaler does: there the picture is scaled into the
// window's image, as on SDL 1.2, and only the picture's part of it is sent to the display. A
// renderer the player names (SDL_RENDER_DRIVER) is always used.
#include "platform/display.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <unistd.h>
#include <SDL.h>

#include "core/tables.h"
#include "platform/sdl/screen_dump.h"
#include "platform/sdl/surface_pixels.h"

namespace {

SDL_Window* window = nullptr;
// On a graphics card: the renderer and the picture's texture. Without one both stay null and the
// window's image is drawn on.
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int texture_w = 0, texture_h = 0;
// The headless driver shows nothing and has a desktop of its own fixed size: there a full screen is
// a window of the size the game was told the desktop has.
bool headless = false;
// display_pixels() reads the renderer's picture back into this.
std::vector<uint8_t> read_back;
// The window's size when the picture was last placed on it.
int placed_w = 0, placed_h = 0;
// The window's image as last drawn on, and whether its black borders are still to be painted.
SDL_Surface* drawn_on = nullptr;
bool repaint = true;

const PixelLayout TEXTURE_LAYOUT = {4, 0xFF0000, 0xFF00, 0xFF};

void output_size(int* w, int* h)
{
    *w = *h = 0;
    if (renderer != nullptr) {
        if (SDL_GetRendererOutputSize(renderer, w, h) != 0)
            *w = *h = 0;
    } else if (window != nullptr) {
        SDL_GetWindowSize(window, w, h);
    }
}

bool whole_multiple(const Rect& r)
{
    return r.w % screen_width == 0 && r.h % screen_height == 0 && r.w / screen_width == r.h / screen_height;
}

// The texture the picture goes to: the game's size for whole multiples, else the picture's.
bool fit_texture()
{
    const bool whole = whole_multiple(displayPicture);
    const int w = whole ? screen_width : displayPicture.w, h = whole ? screen_height : displayPicture.h;
    if (texture != nullptr && w == texture_w && h == texture_h)
        return true;
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    texture_w = texture != nullptr ? w : 0;
    texture_h = texture != nullptr ? h : 0;
    if (texture != nullptr)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture != nullptr;
}

void placed(const DisplayChoice& c)
{
    displayChoice = c;
    SDL_GetWindowSize(window, &placed_w, &placed_h);
    int w = 0, h = 0;
    output_size(&w, &h);
    displayPicture = picture_rect(std::max(w, 1), std::max(h, 1), c.scale);
    if (renderer != nullptr)
        fit_texture();
    present_repaint();
}

void destroy_all()
{
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    drawn_on = nullptr;
    texture_w = texture_h = 0;
}

void window_size_for(const DisplayChoice& c, int* w, int* h)
{
    if (c.fullscreen != 0) {
        *w = desktopWidth > 0 ? desktopWidth : screen_width;
        *h = desktopHeight > 0 ? desktopHeight : screen_height;
        return;
    }
    const int32_t k = window_scale(c.scale, desktopWidth, desktopHeight);
    *w = screen_width * k;
    *h = screen_height * k;
}

// Whether the renderer draws on a graphics card: SDL's software renderer does not, nor OpenGL that
// Mesa draws on the processor (llvmpipe, softpipe, the old software rasteriser).
bool on_graphics_card(SDL_Renderer* r)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0)
        return false;
    if (SDL_strncmp(info.name, "opengl", 6) != 0)
        return true;
    // The renderer's OpenGL context is the current one; glGetString(GL_RENDERER) names what draws.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(GL_RENDERER_NAME) : nullptr;
    if (name == nullptr)
        return true;
    const char* n = reinterpret_cast<const char*>(name);
    return std::strstr(n, "llvmpipe") == nullptr && std::strstr(n, "softpipe") == nullptr &&
           std::strstr(n, "Software Rasterizer") == nullptr;
}

// Whether the machine has a graphics card the system's OpenGL can draw on: a DRM device (Mesa's
// drivers, and NVIDIA's with its DRM module) or NVIDIA's own. Without one, OpenGL could only be
// drawn by the processor, and finding that out from a renderer costs a quarter of a second and
// tens of megabytes at every start.
bool graphics_card_present()
{
    for (const char* device : {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/dri/card1", "/dev/nvidiactl"})
        if (access(device, F_OK) == 0)
            return true;
    return false;
}

bool renderer_named_by_player()
{
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return named != nullptr && *named != '\0';
}

bool create_window(const DisplayChoice& c)
{
    int w, h;
    window_size_for(c, &w, &h);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (c.fullscreen != 0 && !headless)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Cliffhop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window == nullptr)
        return false;
    const bool named = renderer_named_by_player();
    renderer = named || graphics_card_present() ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer != nullptr && (named || on_graphics_card(renderer)))
        return true;
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    // The window's image in the X server's memory, not a texture of SDL's that a processor would
    // scale (unless the player asks for that).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window) == nullptr) {
        destroy_all();
        return false;
    }
    return true;
}

// The window's place before full screen, where it comes back to; unknown until it has one.
bool window_place_known = false;
int window_x = 0, window_y = 0;

// Moves the open window to a choice; false when the window system refuses it.
bool apply_to_window(const DisplayChoice& c)
{
    int w, h;
    window_size_for(c, &w, &h);
    if (c.fullscreen != 0 && !headless) {
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) {
            SDL_GetWindowPosition(window, &window_x, &window_y);
            window_place_known = true;
        }
        // The desktop's place and size first: without a window manager to carry out the full
        // screen, the window keeps the place and size it has.
        SDL_Rect desktop;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &desktop) == 0)
            SDL_SetWindowPosition(window, desktop.x, desktop.y);
        SDL_SetWindowSize(window, w, h);
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    if (SDL_SetWindowFullscreen(window, 0) != 0)
        return false;
    SDL_SetWindowSize(window, w, h);
    // A window goes back where it stood before full screen; a new size is centred.
    if (c.fullscreen == 0 && window_place_known)
        SDL_SetWindowPosition(window, window_x, window_y);
    else if (c.fullscreen == 0)
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (c.fullscreen == 0)
        window_place_known = false;
    return true;
}

void present_by_renderer(const Picture& picture)
{
    if (!fit_texture())
        return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        return;
    PixelBuffer into;
    into.pixels = static_cast<uint8_t*>(pixels);
    into.width = texture_w;
    into.height = texture_h;
    into.pitch = pitch;
    into.layout = TEXTURE_LAYOUT;
    scale_picture(picture, into, Rect{0, 0, texture_w, texture_h});
    SDL_UnlockTexture(texture);
    // The renderer's buffers are not kept from one frame to the next: the black is painted every time.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect to = {displayPicture.x, displayPicture.y, displayPicture.w, displayPicture.h};
    SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_RenderPresent(renderer);
}

void present_on_window_image(const Picture& picture)
{
    // A window of a new size has a new image, whose borders are not yet painted.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr)
        return;
    if (s != drawn_on) {
        drawn_on = s;
        repaint = true;
    }
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    const PixelBuffer pixels = surface_pixels(s);
    if (repaint)
        fill_pixels(pixels, display_pixel(0, pixels.layout));
    scale_picture(picture, pixels, displayPicture);
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    // Only the picture changes from frame to frame; the black around it stays.
    SDL_Rect part = {0, 0, s->w, s->h};
    if (!repaint) {
        const int x0 = std::max(0, displayPicture.x), y0 = std::max(0, displayPicture.y);
        const int x1 = std::min(s->w, displayPicture.x + displayPicture.w);
        const int y1 = std::min(s->h, displayPicture.y + displayPicture.h);
        part = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    repaint = false;
    SDL_UpdateWindowSurfaceRects(window, &part, 1);
}

}  // namespace

void note_desktop_size()
{
    SDL_DisplayMode mode;
    const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    desktopWidth = known ? mode.w : 0;
    desktopHeight = known ? mode.h : 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    headless = driver != nullptr && SDL_strcmp(driver, "dummy") == 0;
    presentToDisplay = headless ? 0 : 1;
}

int open_display(const DisplayChoice& choice)
{
    DisplayChoice c = choice;
    bool ok = window != nullptr ? apply_to_window(c) : create_window(c);
    if (!ok && c.fullscreen != 0) {
        // No full screen to be had: a window still lets the game be played.
        c.fullscreen = 0;
        ok = window != nullptr ? apply_to_window(c) : create_window(c);
    }
    if (!ok) {
        destroy_all();
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    placed(c);
    return 0;
}

bool display_open()
{
    return window != nullptr;
}

void close_display()
{
    destroy_all();
}

void toggle_fullscreen()
{
    const DisplayChoice before = displayChoice;
    DisplayChoice next = before;
    next.fullscreen = before.fullscreen != 0 ? 0 : 1;
    if (open_display(next) != 0)
        open_display(before);
}

PixelBuffer display_pixels()
{
    if (renderer == nullptr)
        return window != nullptr ? surface_pixels(SDL_GetWindowSurface(window)) : PixelBuffer{};
    PixelBuffer b;
    int w = 0, h = 0;
    output_size(&w, &h);
    if (w <= 0 || h <= 0)
        return b;
    read_back.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, read_back.data(), w * 4) != 0)
        return b;
    b.pixels = read_back.data();
    b.width = w;
    b.height = h;
    b.pitch = w * 4;
    b.layout = TEXTURE_LAYOUT;
    return b;
}

void display_resized(int w, int h)
{
    if (window == nullptr || displayChoice.fullscreen != 0)
        return;
    // SDL 2 tells of every change of size, the game's own too, and the window has its new size by
    // the time the event is read: the window's size is what counts, not the event's, which may be
    // an older one. The headless driver has no window system: there the event is the resize.
    if (headless)
        SDL_SetWindowSize(window, std::max(w, 1), std::max(h, 1));
    SDL_GetWindowSize(window, &w, &h);
    if (w == placed_w && h == placed_h)
        return;
    DisplayChoice c = displayChoice;
    // The size the player gave the window is the one it opens at next time.
    if (c.scale != SCALE_FILL)
        c.scale = std::max(1, std::min(w / screen_width, h / screen_height));
    placed(c);
}

void present_repaint()
{
    repaint = true;
}

void present_frame(const Picture& picture)
{
    if (presentToDisplay == 0 || window == nullptr || picture_empty(picture))
        return;
    if (renderer != nullptr)
        present_by_renderer(picture);
    else
        present_on_window_image(picture);
    screen_dump_if_asked(picture);
}
