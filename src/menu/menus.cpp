// The title menu pages, in one table: each page's screen, its step, its drawing and where its cursor star stands.
#include "menu/menus.h"

#include "core/screen_state.h"
#include "menu/controls_page.h"
#include "menu/credits_page.h"
#include "menu/high_scores_page.h"
#include "menu/how_to_play_page.h"
#include "menu/main_menu.h"
#include "menu/menu_common.h"
#include "menu/name_entry.h"
#include "menu/options_page.h"
#include "menu/start_menu.h"

namespace {

// Found by a linear search on screen, so if a screen were listed twice only its first entry would
// ever be returned.
const MenuPage PAGES[] = {
    {SCREEN_MAIN_MENU, main_menu_step, draw_main_menu, main_menu_cursor_row},
    {SCREEN_START_MENU, start_menu_step, draw_start_menu, start_menu_cursor_row},
    {SCREEN_OPTIONS, options_step, draw_options, options_cursor_row},
    {SCREEN_CONTROLS, controls_page_step, draw_controls_page, controls_page_cursor_row},
    {SCREEN_CREDITS, credits_step, draw_credits, credits_cursor_row},
    {SCREEN_HOW_TO_PLAY, how_to_play_step, draw_how_to_play, how_to_play_cursor_row},
    {SCREEN_NAME_ENTRY, name_entry_step, draw_name_entry, name_entry_cursor_row},
    {SCREEN_HIGH_SCORES, high_scores_step, draw_high_scores, high_scores_cursor_row},
};

}  // namespace

const MenuPage* menu_page(int32_t screen)
{
    for (const MenuPage& page : PAGES)
        if (page.screen == screen)
            return &page;
    // Any screen not in the table gets null, and each caller below treats that as no page.
    return nullptr;
}

bool menu_step(World& world, const FrameInput& input)
{
    // The notice countdown drops once per menu frame before the page steps, so the page sees the
    // lowered value, and it stops at zero.
    if (world.menus.noticeFrames > 0)
        world.menus.noticeFrames--;
    // The step follows screenState, while drawing and the cursor follow menuPage, so for a frame
    // the two can name different pages.
    const MenuPage* page = menu_page(world.screen.screenState);
    // A screen without a page ends nothing: the frame goes on (false).
    return page != nullptr ? page->step(world, input) : 0;
}

void draw_menu_page(const World& world, Picture& screen)
{
    if (const MenuPage* page = menu_page(world.screen.menuPage))
        page->draw(world, screen);
}

int menu_cursor_row(const World& world)
{
    const MenuPage* page = menu_page(world.screen.menuPage);
    // No page shown gives the same -1 as a page that has no cursor star.
    return page != nullptr ? page->cursorRow(world) : -1;
}
