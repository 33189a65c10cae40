// STUB: to be written.
#include "render/shapes.h"

PixelTarget pixel_target(SDL_Surface* surface) { return {}; }
int move_shape(VectorShape* shape, int32_t dx, int32_t dy) { return {}; }
int rotate_shape(VectorShape* shape, int32_t angle) { return {}; }
int draw_shape(VectorShape* shape) { return {}; }
void draw_polyline(SDL_Surface* surface, const int16_t* points, int count, uint16_t colour) {}
void draw_line(int x0, int y0, int x1, int y1, uint16_t colour, const PixelTarget& target) {}
void draw_clipped_line(int x0, int y0, int x1, int y1, uint16_t colour, const PixelTarget& target) {}
bool clip_line(int& x0, int& y0, int& x1, int& y1) { return {}; }
