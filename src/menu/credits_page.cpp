// The credits: a page of text that Select or Back leaves.
#include "menu/credits_page.h"

#include "core/screen_state.h"
#include "menu/menu_common.h"

// The font line names what the build ships as font/Digirtu_.ttf.
const char* const CREDIT_LINES[CREDIT_LINE_COUNT] = {
    "Cliffhop", " ", "Made by the Cliffhop crew", "with SDL, SDL_ttf, SDL_mixer", " ",
    "Font: Play Bold", "Thanks for climbing!"};

bool credits_step(World& world, const FrameInput&)
{
    if (world.counters.controls.select && !world.screen.inputLatch)
        menu_go_to_page(world, SCREEN_MAIN_MENU);
    menu_escape_back(world);
    menu_release_latch(world, false, false);
    return false;
}

void draw_credits(const World&, Picture& screen)
{
    menu_title(screen, "Credits");
    menu_lines(screen, CREDIT_LINES, CREDIT_LINE_COUNT);
}

int credits_cursor_row(const World&)
{
    return -1;
}
