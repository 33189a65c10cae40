// STUB: to be written.
#include "menu/pause_menu.h"

int32_t pauseInputLatch;
void pause_menu_step() {}
void draw_pause_menu() {}
