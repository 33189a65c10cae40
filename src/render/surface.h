// The pictures the game draws on, the interface images, the doubling copy and text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture.h"
#include "core/tables.h"   // screen_width and screen_height, the layout every drawing reads

// The game's own picture: 320 x 240, RGB565. Everything is drawn here, in the pixel values the
// game has always had; the presenter shows it on whatever the display is.
extern Picture screen;
// The playfield at half resolution (160 x 120), doubled onto the screen every frame.
extern Picture canvas;
extern Picture pause_panel;
extern Picture bottom_bar;
extern Picture key_back_image;
extern Picture key_ok_image;

extern const char* const FONT_PATH;   // "font/Digirtu_.ttf"

// The screen and the canvas; pictures of the world (terrain layer, backgrounds) are the world's.
void create_screen();
// Opens the font; a missing font is reported on one line and every text then draws nothing.
void open_game_font();
void close_game_font();
// The pause menu's white panel.
void create_surfaces();
// The keyboard keys (keyed on white) and the HUD bar.
void load_interface_images();
void free_surfaces();

// A BMP picture in the game's pixels (empty when it cannot be read).
Picture load_image(const std::string& path);
inline uint16_t map_rgb(uint8_t r, uint8_t g, uint8_t b) { return rgb565(r, g, b); }

// Each canvas pixel becomes a 2x2 block of screen pixels; only the rectangle's size is used.
void double_canvas_to_screen(Picture& dst, const Picture& src, Rect rect);

// Texts are rendered once and kept (render/text_cache): drawing one again renders nothing.
void draw_text(Picture& target, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b);
// Text over the playfield: the ink exactly where and as draw_text puts it, ringed by a one-pixel
// outline that stands against the ink (light around dark ink, dark around light ink), so it reads
// over any picture. Kept like draw_text's.
void draw_outlined_text(Picture& target, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g,
                        uint8_t b);
// While set, every text drawn is noted with its box on the picture: how the tests see a page's
// layout as the player does.
struct DrawnText {
    std::string text;
    int x, y, w, h;
};
extern std::vector<DrawnText>* drawnTexts;
// Width and height of a text in the game font (0, 0 without a font).
void text_size(std::string_view text, int* w, int* h);
int centred_x(std::string_view text);
Rgb text_colour();   // the RGB of pixel value 0: black
