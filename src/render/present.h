// The presenter: the game's 320 x 240 picture, scaled with sharp pixels onto the monitor or a window.
#pragma once
#include <cstdint>
#include <SDL.h>

// How big the picture is shown. A whole number N (1..SCALE_MAX) is the window's size in multiples of
// 320 x 240; full screen always takes the largest whole multiple that fits.
constexpr int32_t SCALE_AUTO = 0;    // the largest whole multiple that fits
constexpr int32_t SCALE_FILL = -1;   // as high as the display, aspect kept, not a whole multiple
constexpr int32_t SCALE_MAX = 32;

// Full screen or window, and the scale: what the player chose (display.cfg, command line, Alt+Enter).
struct DisplayChoice {
    int32_t fullscreen = 1;
    int32_t scale = SCALE_AUTO;
};
inline bool operator==(const DisplayChoice& a, const DisplayChoice& b)
{
    return a.fullscreen == b.fullscreen && a.scale == b.scale;
}
inline bool operator!=(const DisplayChoice& a, const DisplayChoice& b) { return !(a == b); }

// Where the picture lands on the display, in display pixels.
struct PictureRect {
    int32_t x, y, w, h;
};

extern DisplayChoice displayChoice;
// The real video surface (the monitor or the window); the game never draws on it, only the presenter.
extern SDL_Surface* display;
extern PictureRect displayPicture;
// The desktop's size when the program started, 0 x 0 when the video driver cannot tell.
extern int32_t desktopWidth;
extern int32_t desktopHeight;
// 0 with the headless (dummy) video driver: nobody can see the display, so nothing is copied to it.
extern int32_t presentToDisplay;

// The picture's place on a display of the given size: the largest whole multiple of 320 x 240 that
// fits, centred; SCALE_FILL, or a display smaller than 320 x 240, fits it as large as it goes.
PictureRect picture_rect(int display_w, int display_h, int32_t scale);
// The window's multiple for a choice: a whole number as asked (but never larger than the desktop), else
// the largest that leaves room for the window's frame and the desktop's panels.
int32_t window_scale(int32_t scale, int desktop_w, int desktop_h);

// Notes the desktop's size; must run after SDL_Init and before the first video mode.
void note_desktop_size();
// Opens the display for a choice (falling back from full screen to a window); the caption is set.
// Returns 0 on success; on failure the previous display, if any, is gone too.
int open_display(const DisplayChoice& choice);
// Alt+Enter and F11: full screen <-> window. A switch that fails goes back to what was there.
void toggle_fullscreen();
// The window was resized by the player: the picture follows, centred.
void display_resized(int w, int h);
// Paints the next present whole: the borders too (after an expose, a switch or a resize).
void present_repaint();

// Shows `screen` on the display: scaled, converted to the display's pixels, and brought on screen.
void present_frame();
// The scaling and conversion alone, nearest neighbour, from a 16-bit source onto any 16-, 24- or
// 32-bit surface; pixels of dst outside the rectangle are not touched.
void scale_picture(SDL_Surface* src, SDL_Surface* dst, const PictureRect& rect);
// The display colour of a source pixel, the source's RGB as SDL_GetRGB reads it (white stays white).
uint32_t display_pixel(const SDL_PixelFormat* src, const SDL_PixelFormat* dst, uint32_t pixel);

// For the session tests: with CLIFFHOP_SCREEN_DUMP=FILE.bmp in the environment, SIGUSR1 makes the
// game write the 320 x 240 picture it presents next to FILE.bmp (and its screen state and pause
// flag to FILE.bmp.txt) and then stop itself (SIGSTOP), so a screenshot of the same frame can be
// taken; SIGCONT lets it go on. Without the variable the signal keeps its usual meaning.
void install_screen_dump_hook();
