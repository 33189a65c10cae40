// The display and the presenter: the game's 320 x 240 picture, scaled with sharp pixels onto the monitor or a window.
#pragma once
#include <cstdint>

#include "core/picture.h"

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

// How a display stores a pixel: 2, 3 or 4 bytes, the channels where the masks say.
struct PixelLayout {
    int32_t bytesPerPixel = 4;
    uint32_t rmask = 0xFF0000, gmask = 0xFF00, bmask = 0xFF;
};
// Pixels in a display's layout: rows `pitch` bytes apart.
struct PixelBuffer {
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0, pitch = 0;
    PixelLayout layout;
};

extern DisplayChoice displayChoice;
// Where the picture lands on the display, in display pixels.
extern Rect displayPicture;
// The desktop's size when the program started, 0 x 0 when the video driver cannot tell.
extern int32_t desktopWidth;
extern int32_t desktopHeight;
// 0 with the headless (dummy) video driver: nobody can see the display, so nothing is copied to it.
extern int32_t presentToDisplay;

// The picture's place on a display of the given size: the largest whole multiple of 320 x 240 that
// fits, centred; SCALE_FILL, or a display smaller than 320 x 240, fits it as large as it goes.
Rect picture_rect(int display_w, int display_h, int32_t scale);
// The window's multiple for a choice: a whole number as asked (but never larger than the desktop), else
// the largest that leaves room for the window's frame and the desktop's panels.
int32_t window_scale(int32_t scale, int desktop_w, int desktop_h);

// Notes the desktop's size; must run after the platform starts and before the first display opens.
void note_desktop_size();
// Opens the display for a choice (falling back from full screen to a window); the caption is set.
// Returns 0 on success; on failure the previous display, if any, is gone too.
int open_display(const DisplayChoice& choice);
bool display_open();
// The display is gone with the platform (the video surface belongs to the video library).
void close_display();
// The display's pixels as the presenter last left them (for the tests), or an empty buffer.
PixelBuffer display_pixels();
// Alt+Enter and F11: full screen <-> window. A switch that fails goes back to what was there.
void toggle_fullscreen();
// The window was resized by the player: the picture follows, centred.
void display_resized(int w, int h);
// Paints the next present whole: the borders too (after an expose, a switch or a resize).
void present_repaint();

// Shows the game's picture on the display: scaled, converted to the display's pixels, on screen.
void present_frame(const Picture& picture);
// The scaling and conversion alone, nearest neighbour, from the game's picture onto any 16-, 24- or
// 32-bit pixels; pixels of dst outside the rectangle are not touched.
void scale_picture(const Picture& src, const PixelBuffer& dst, const Rect& rect);
// The display's value for a game pixel: the pixel's RGB (white stays white), cut to the layout's bits.
uint32_t display_pixel(uint16_t pixel, const PixelLayout& layout);
// Fills the whole buffer with one value in its layout.
void fill_pixels(const PixelBuffer& dst, uint32_t value);

// For the session tests: with CLIFFHOP_SCREEN_DUMP=FILE.bmp in the environment, SIGUSR1 makes the
// game write the 320 x 240 picture it presents next to FILE.bmp (and its screen state, pause
// flag and menu cursor to FILE.bmp.txt) and then stop itself (SIGSTOP), so a screenshot of the same frame can be
// taken; SIGCONT lets it go on. Without the variable the signal keeps its usual meaning.
struct World;
void install_screen_dump_hook(const World& shown);
