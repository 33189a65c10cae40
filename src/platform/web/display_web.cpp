// The display and the presenter in the browser: the game's 320 x 240 picture on the page's canvas.
//
// The canvas holds the picture pixel for pixel, in RGBA; the page shows it at the largest whole
// multiple that fits, with sharp pixels. Full screen is the browser's, asked for by the page.
#include "platform/display.h"

#include <vector>
#include <emscripten.h>

#include "core/tables.h"

DisplayChoice displayChoice;
Rect displayPicture = {0, 0, 0, 0};
int32_t desktopWidth = 0;
int32_t desktopHeight = 0;
int32_t presentToDisplay = 1;

namespace {

// Bytes R, G, B, A in memory: how a canvas's image data holds its pixels.
constexpr PixelLayout RGBA = {4, 0x000000FF, 0x0000FF00, 0x00FF0000};
std::vector<uint32_t> canvas_pixels;
bool display_is_open = false;

}  // namespace

EM_JS(int, web_canvas_ready, (int w, int h), {
    if (typeof document === 'undefined') return 0;
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    canvas.width = w;
    canvas.height = h;
    Module.canvasContext = canvas.getContext('2d', { alpha: false });
    return Module.canvasContext ? 1 : 0;
});
EM_JS(void, web_canvas_put, (const uint32_t* pixels, int w, int h), {
    var data = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
    Module.canvasContext.putImageData(new ImageData(data, w, h), 0, 0);
});
EM_JS(void, web_toggle_full_screen, (), {
    if (typeof document === 'undefined') return;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (Module['canvas'] && Module['canvas'].parentElement.requestFullscreen)
        Module['canvas'].parentElement.requestFullscreen().catch(function() {});
});

void note_desktop_size()
{
    desktopWidth = EM_ASM_INT({ return typeof screen !== 'undefined' ? screen.width : 0; });
    desktopHeight = EM_ASM_INT({ return typeof screen !== 'undefined' ? screen.height : 0; });
}

int open_display(const DisplayChoice& choice)
{
    // The node tools run without a page: they draw into the game's own picture and show nothing.
    presentToDisplay = web_canvas_ready(screen_width, screen_height);
    canvas_pixels.assign(static_cast<size_t>(screen_width) * screen_height, 0xFF000000u);
    displayChoice = choice;
    displayPicture = Rect{0, 0, screen_width, screen_height};
    display_is_open = true;
    return 0;
}

bool display_open()
{
    return display_is_open;
}

void close_display()
{
    display_is_open = false;
}

PixelBuffer display_pixels()
{
    PixelBuffer b;
    if (!display_is_open)
        return b;
    b.pixels = reinterpret_cast<uint8_t*>(canvas_pixels.data());
    b.width = screen_width;
    b.height = screen_height;
    b.pitch = screen_width * 4;
    b.layout = RGBA;
    return b;
}

void toggle_fullscreen()
{
    web_toggle_full_screen();
}

void display_resized(int, int)
{
    // The page scales the canvas itself.
}

void present_repaint()
{
}

void present_frame(const Picture& picture)
{
    if (presentToDisplay == 0 || !display_is_open || picture_empty(picture))
        return;
    const PixelBuffer b = display_pixels();
    scale_picture(picture, b, displayPicture);
    // The layout has no alpha: every pixel of the picture is opaque.
    for (uint32_t& p : canvas_pixels)
        p |= 0xFF000000u;
    web_canvas_put(canvas_pixels.data(), screen_width, screen_height);
}

void install_screen_dump_hook(const World&)
{
    // The page reads its canvas instead.
}
