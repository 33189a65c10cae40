// STUB: to be written.
#include "render/surface.h"

int32_t screen_width;
int32_t screen_height;
SDL_Surface* screen;
SDL_Surface* canvas;
SDL_Surface* terrain_layer;
SDL_Surface* background;
SDL_Surface* background_source;
SDL_Surface* pause_panel;
SDL_Surface* bottom_bar;
SDL_Surface* key_back_image;
SDL_Surface* key_ok_image;
TTF_Font* game_font;
const char* const FONT_PATH = {};
void open_game_font() {}
void create_surfaces() {}
void load_interface_images() {}
void free_surfaces() {}
SDL_Surface* load_image(const std::string& path) { return {}; }
void set_colour_key(SDL_Surface* surface, uint32_t key) {}
uint16_t map_rgb(uint8_t r, uint8_t g, uint8_t b) { return {}; }
void double_canvas_to_screen(SDL_Surface* dst, SDL_Surface* src, SDL_Rect rect) {}
void blend_blit(SDL_Surface* src, int16_t dx, int16_t dy, SDL_Surface* dst, int dst_width, int dst_height, uint16_t key, SDL_Rect src_rect, int src_row, int alpha) {}
void draw_text(SDL_Surface* surface, const std::string& text, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b) {}
void text_size(const std::string& text, int* w, int* h) {}
int centred_x(const std::string& text) { return {}; }
SDL_Color text_colour() { return {}; }
