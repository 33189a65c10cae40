// STUB (title branch only): the game step.
#include "game/step.h"

#include "fx/particles.h"
#include "render/playfield.h"
#include "shell/screen_state.h"
#include "terrain/terrain.h"

void title_step()
{
    if (titleFrameCount == 125) {
        load_background(1);
        screenState = SCREEN_MAIN_MENU;
    }
    titleFrameCount++;
}

void game_step()
{
    if (screenState == SCREEN_TITLE)
        title_step();
    ripple_step();
    update_particles();
    terrain_scroll_step();
}

void respawn_ship() {}
void game_over_step() {}
void end_playback_to_main_menu() {}
