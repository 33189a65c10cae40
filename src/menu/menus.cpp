// STUB: to be written.
#include "menu/menus.h"

int32_t attractCountdown;
int32_t replaySlot;
float cursor_vertices[16];
VectorShape cursor_shape;
void init_cursor_shape() {}
int menu_step() { return {}; }
void draw_menu_page() {}
void draw_menu_cursor(int with_particle) {}
