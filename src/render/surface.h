// The drawing surfaces, images, the doubling copy, the blended blit and text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <SDL.h>
#include <SDL_ttf.h>

#include "core/tables.h"   // screen_width and screen_height, the layout every drawing reads

extern SDL_Surface* screen;
extern SDL_Surface* canvas;
extern SDL_Surface* terrain_layer;
extern SDL_Surface* background;
extern SDL_Surface* background_source;
extern SDL_Surface* pause_panel;
extern SDL_Surface* bottom_bar;
extern SDL_Surface* key_back_image;
extern SDL_Surface* key_ok_image;
extern TTF_Font* game_font;

extern const char* const FONT_PATH;   // "font/Digirtu_.ttf"

// The game's own picture: 320 x 240, 16-bit RGB565, off the screen. Everything is drawn here, in
// the pixel values the game has always had; the presenter shows it on whatever the display is.
SDL_Surface* create_screen();
// Opens the font; a missing font is reported on one line and every text then draws nothing.
void open_game_font();
// canvas, terrain_layer and pause_panel, in that order, in the screen's format.
void create_surfaces();
// The keyboard keys (keyed on white) and the HUD bar.
void load_interface_images();
void free_surfaces();

// A stream over a regular file, or nullptr (a missing file, a FIFO, a device, a directory): the
// game's pictures, sounds, font and music are read only from regular files, never waited on.
SDL_RWops* open_regular_rw(const std::string& path);
// A BMP picture converted to the screen's pixel format (null when it cannot be read).
SDL_Surface* load_image(const std::string& path);
void set_colour_key(SDL_Surface* surface, uint32_t key);
uint16_t map_rgb(uint8_t r, uint8_t g, uint8_t b);   // in the screen's format

// Each canvas pixel becomes a 2x2 block of screen pixels; only the rectangle's size is used.
void double_canvas_to_screen(SDL_Surface* dst, SDL_Surface* src, SDL_Rect rect);
// Blends the keyed source rectangle over dst at (dx, dy) with alpha out of 256. Rows are addressed
// through each surface's own pitch; src_row (the row length the image is expected to have) and the
// destination size only ever narrow what is read and written, never widen it past a surface.
void blend_blit(SDL_Surface* src, int16_t dx, int16_t dy, SDL_Surface* dst, int dst_width, int dst_height,
                uint16_t key, SDL_Rect src_rect, int src_row, int alpha);

// Texts are rendered once and kept (render/text_cache): drawing one again renders nothing.
void draw_text(SDL_Surface* surface, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b);
// Text over the playfield: the ink exactly where and as draw_text puts it, ringed by a one-pixel
// outline that stands against the ink (light around dark ink, dark around light ink), so it reads
// over any picture. Kept like draw_text's.
void draw_outlined_text(SDL_Surface* surface, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g,
                        uint8_t b);
// Width and height of a text in the game font (0, 0 without a font).
void text_size(std::string_view text, int* w, int* h);
int centred_x(std::string_view text);
SDL_Color text_colour();   // the RGB of pixel value 0: black
