// The pictures the game draws on, the interface images, the doubling copy and text.
#include "render/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/image_file.h"
#include "platform/text.h"
#include "render/text_cache.h"

Picture screen;
Picture canvas;
Picture pause_panel;
Picture bottom_bar;
Picture key_back_image;
Picture key_ok_image;

const char* const FONT_PATH = "font/Digirtu_.ttf";

namespace {

Rgb outline_colour_for(uint8_t r, uint8_t g, uint8_t b)
{
    // A light ring would vanish around white ink, so light ink gets a dark one.
    bool dark_ink = 299 * r + 587 * g + 114 * b < 128 * 1000;
    uint8_t v = dark_ink ? 255 : 0;
    return Rgb{v, v, v};
}

// The blended ink with a ring of the outline colour around every glyph pixel: one pixel larger
// than the ink on every side. Where the ink is partly transparent the ring shows through it, so a
// fully covered glyph pixel keeps exactly the ink colour.
Picture ring_text(const Picture& ink, Rgb ink_colour, Rgb ring)
{
    Picture out;
    if (ink.coverage.size() != ink.pixels.size())
        return out;
    const int w = ink.width, h = ink.height;
    out = make_picture(w + 2, h + 2);
    out.coverage.assign(out.pixels.size(), 0);
    auto alpha_at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        return ink.coverage[static_cast<size_t>(y) * ink.pitch + x];
    };
    for (int y = 0; y < h + 2; y++) {
        for (int x = 0; x < w + 2; x++) {
            uint32_t a = alpha_at(x - 1, y - 1);
            uint32_t near = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    near = std::max(near, alpha_at(x - 1 + dx, y - 1 + dy));
            uint32_t ring_a = near * (255 - a) / 255;
            uint32_t total = a + ring_a;
            auto channel = [&](uint8_t i, uint8_t o) {
                return static_cast<uint8_t>(total == 0 ? 0 : (i * a + o * ring_a + total / 2) / total);
            };
            const size_t at = static_cast<size_t>(y) * out.pitch + x;
            out.pixels[at] = rgb565(channel(ink_colour.r, ring.r), channel(ink_colour.g, ring.g),
                                    channel(ink_colour.b, ring.b));
            out.coverage[at] = static_cast<uint8_t>(total);
        }
    }
    return out;
}

}  // namespace

void create_screen()
{
    screen = make_picture(screen_width, screen_height);
    canvas = make_picture(screen_width / 2, screen_height / 2);
}

void open_game_font()
{
    // Texts kept from another font would not be this one's.
    text_cache_clear();
    if (!open_font(FONT_PATH, 14)) {
        // The game is playable without text; say once why every text is missing.
        std::printf("Couldn't open font %s: no text will be shown.\n", FONT_PATH);
        std::fflush(stdout);
    }
}

void close_game_font()
{
    text_cache_clear();
    close_font();
}

void create_surfaces()
{
    pause_panel = make_picture(200, 100);
    fill_rect(pause_panel, nullptr, rgb565(255, 255, 255));
}

void load_interface_images()
{
    key_back_image = load_image("Images/keyback.bmp");
    key_ok_image = load_image("Images/keyok.bmp");
    bottom_bar = load_image("Images/BottomBar.bmp");
}

void free_surfaces()
{
    text_cache_clear();
    for (Picture* p : {&screen, &canvas, &key_back_image, &key_ok_image, &pause_panel, &bottom_bar})
        *p = Picture{};
}

Picture load_image(const std::string& path)
{
    return load_picture_file(path);
}

void double_canvas_to_screen(Picture& dst, const Picture& src, Rect rect)
{
    // Never more than either picture holds, whatever the rectangle says.
    int w = std::min({rect.w, src.width, dst.width / 2});
    int h = std::min({rect.h, src.height, dst.height / 2});
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; y++) {
        const uint16_t* in = picture_row(src, y);
        uint16_t* out = picture_row(dst, 2 * y);
        for (int x = 0; x < w; x++) {
            out[2 * x] = in[x];
            out[2 * x + 1] = in[x];
        }
        std::memcpy(picture_row(dst, 2 * y + 1), out, static_cast<size_t>(w) * 4);
    }
}

std::vector<DrawnText>* drawnTexts = nullptr;

namespace {

void note_drawn(std::string_view text, int x, int y)
{
    if (drawnTexts == nullptr || text.empty())
        return;
    int w = 0, h = 0;
    text_size(text, &w, &h);
    drawnTexts->push_back({std::string(text), x, y, w, h});
}

}  // namespace

void draw_text(Picture& target, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b)
{
    note_drawn(text, x, y);
    const Rgb colour = {r, g, b};
    // Numbers change from frame to frame: they are put together from their digits.
    if (draw_digits(target, text, x, y, colour))
        return;
    if (const Picture* kept = text_cache_find(text, colour, TEXT_PLAIN)) {
        draw_covered(*kept, target, x, y);
        return;
    }
    Picture rendered = render_text(text, r, g, b);
    draw_covered(rendered, target, x, y);
    text_cache_keep(text, colour, TEXT_PLAIN, std::move(rendered));
}

void draw_outlined_text(Picture& target, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g,
                        uint8_t b)
{
    note_drawn(text, x, y);
    const Rgb ink = {r, g, b};
    const int16_t rx = static_cast<int16_t>(x - 1), ry = static_cast<int16_t>(y - 1);
    if (const Picture* kept = text_cache_find(text, ink, TEXT_OUTLINED)) {
        draw_covered(*kept, target, rx, ry);
        return;
    }
    const Picture rendered = render_text(text, r, g, b);
    if (picture_empty(rendered))
        return;
    Picture ringed = ring_text(rendered, ink, outline_colour_for(r, g, b));
    draw_covered(ringed, target, rx, ry);
    text_cache_keep(text, ink, TEXT_OUTLINED, std::move(ringed));
}

void text_size(std::string_view text, int* w, int* h)
{
    measure_text(text, w, h);
}

int centred_x(std::string_view text)
{
    int w = 0;
    text_size(text, &w, nullptr);
    return screen_width / 2 - w / 2;
}

Rgb text_colour()
{
    return rgb_of(0);
}
