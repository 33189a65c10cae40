// The credits: a page of text that Select or Back leaves.
#include "menu/credits_page.h"

#include <cstdio>

#include "core/screen_state.h"
#include "game/key_labels.h"
#include "menu/menu_common.h"
#include "render/surface.h"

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

namespace {

// The page's way out, on the line where How To Play shows its own.
constexpr int FOOTER_Y = 217;

}  // namespace

void draw_credits(const World&, Picture& screen)
{
    menu_title(screen, "Credits");
    menu_lines(screen, CREDIT_LINES, CREDIT_LINE_COUNT);
    char footer[64];
    fit_key_line(footer, sizeof footer, screen_width - 8, [](char* o, size_t n, bool s) {
        const KeyLabels k = key_labels(s);
        std::snprintf(o, n, "%s or %s: back", k[ACTION_THRUST], k[ACTION_BACK]);
    });
    menu_text(screen, footer, centred_x(footer), FOOTER_Y);
}

int credits_cursor_row(const World&)
{
    return -1;
}
