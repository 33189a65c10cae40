// STUB: to be written.
#include "render/hud.h"

void draw_hud() {}
void draw_game_over() {}
void draw_replay_overlay() {}
