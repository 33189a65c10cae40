// How To Play: three pages on the goal, the way through a section and how a ship is lost, and a climb to watch.
#include "menu/how_to_play_page.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "core/game_modes.h"
#include "core/screen_state.h"
#include "game/key_labels.h"
#include "menu/menu_common.h"
#include "render/surface.h"

// The second page teaches the one technique the climb needs and the key that makes it easy; the
// third says plainly how a ship is lost, and offers a climb to watch.
const char* const HOW_TO_PLAY_PAGES[HOW_TO_PLAY_PAGE_COUNT][HOW_TO_PLAY_LINE_COUNT] = {
    {"Your goal is to fly", "your ship as high as", "possible.", " ", "Your only weapon is", "the thrust from your",
     "engines which will", "erode the landscape.", " ", "Good Luck!"},
    {"Each section ends in a", "full line of rock. As", "it comes in sight, turn", "the nose down and", "thrust: the exhaust",
     "burns up through it.", " ", "Hold the fine-turn key", "while turning, to aim", "the nose just right."},
    {"Touching rock loses the", "ship, and so does a", "side edge or the clock", "running out. Each",
     "section passed adds", "time.", " ", " ", "Watch a climb", "Main Menu"}};

namespace {

// The rows of the last page's two items.
constexpr int32_t WATCH_ROW = 8;
constexpr int32_t MENU_ROW = 9;
// A blank line under the text, then the keys and the way on.
constexpr int KEYS_Y = 202;
constexpr int FOOTER_Y = 217;

// The keys each page needs, and how to turn it, in the player's own keys; composed in place, as a
// page that stays on the screen allocates nothing per frame.
const KeyLineComposer PAGE_LINES[HOW_TO_PLAY_PAGE_COUNT][2] = {
    {[](char* out, size_t n, bool shortened) {
         const KeyLabels k = key_labels(shortened);
         std::snprintf(out, n, "%s: thrust   %s, %s: turn", k[ACTION_THRUST], k[ACTION_TURN_LEFT], k[ACTION_TURN_RIGHT]);
     },
     [](char* out, size_t n, bool shortened) {
         const KeyLabels k = key_labels(shortened);
         std::snprintf(out, n, "%s or %s: more", k[ACTION_THRUST], k[ACTION_TURN_RIGHT]);
     }},
    {[](char* out, size_t n, bool shortened) {
         const KeyLabels k = key_labels(shortened);
         std::snprintf(out, n, "%s: fine turn   %s: bomb", k[ACTION_FINE_TURN], k[ACTION_BOMB]);
     },
     [](char* out, size_t n, bool shortened) {
         const KeyLabels k = key_labels(shortened);
         std::snprintf(out, n, "%s: back   %s: more", k[ACTION_TURN_LEFT], k[ACTION_THRUST]);
     }},
    {[](char* out, size_t n, bool shortened) {
         const KeyLabels k = key_labels(shortened);
         std::snprintf(out, n, "%s, %s: choose   %s: select", k[ACTION_MENU_UP], k[ACTION_MENU_DOWN], k[ACTION_THRUST]);
     },
     [](char* out, size_t n, bool shortened) {
         std::snprintf(out, n, "%s: back", key_labels(shortened)[ACTION_TURN_LEFT]);
     }},
};

// The key lines keep this far from either edge.
constexpr int EDGE = 4;

bool on_last_page(const World& world)
{
    return world.menus.howToPlayPage >= HOW_TO_PLAY_PAGE_COUNT - 1;
}

void turn_page(World& world, int32_t page)
{
    world.menus.howToPlayPage = std::clamp<int32_t>(page, 0, HOW_TO_PLAY_PAGE_COUNT - 1);
    world.screen.menuCursor = on_last_page(world) ? WATCH_ROW : 0;
    world.screen.inputLatch = true;
}

}  // namespace

void enter_how_to_play(World& world)
{
    menu_go_to_page(world, SCREEN_HOW_TO_PLAY);
    world.menus.howToPlayPage = 0;
}

// How To Play turns its pages with Left/Right, and Select reads on; the last page offers a climb
// to watch and the way back to the main menu, chosen with Up/Down.
bool how_to_play_step(World& world, const FrameInput&)
{
    const ControlState& c = world.counters.controls;
    const bool last = on_last_page(world);
    if (!world.screen.inputLatch) {
        if (c.select && !last) {
            turn_page(world, world.menus.howToPlayPage + 1);
            world_sound(world, SOUND_MENU_CHOOSE);
        } else if (c.select && world.screen.menuCursor == WATCH_ROW) {
            world.screen.inputLatch = true;
            // The climb ends back here, on its item, to watch another or go on.
            world.menus.pageAfterReplay = SCREEN_HOW_TO_PLAY;
            world.menus.cursorAfterReplay = WATCH_ROW;
            if (start_demo(world, world.menus.demoTurn++ % GAME_MODE_COUNT + 1))
                return true;
            menu_show_notice(world, "No climb to watch here");
        } else if (c.select) {
            menu_go_to_page(world, SCREEN_MAIN_MENU);
        } else if (c.left || c.right) {
            const int32_t page = world.menus.howToPlayPage + (c.left ? -1 : 1);
            if (page >= 0 && page < HOW_TO_PLAY_PAGE_COUNT) {
                turn_page(world, page);
                world_sound(world, SOUND_MENU_MOVE);
            }
            world.screen.inputLatch = true;
        } else if (last && (c.up || c.down)) {
            world.screen.menuCursor = world.screen.menuCursor == WATCH_ROW ? MENU_ROW : WATCH_ROW;
            world.screen.inputLatch = true;
            menu_move_sparkle(world);
            world_sound(world, SOUND_MENU_MOVE);
        }
    }
    menu_escape_back(world);
    menu_release_latch(world, true, false);
    return false;
}

void draw_how_to_play(const World& world, Picture& screen)
{
    const int page = std::clamp<int32_t>(world.menus.howToPlayPage, 0, HOW_TO_PLAY_PAGE_COUNT - 1);
    menu_title(screen, "How To Play");
    menu_lines(screen, HOW_TO_PLAY_PAGES[page], HOW_TO_PLAY_LINE_COUNT);
    // Laid out from the names in force: beside the text's left edge when they fit there, else
    // centred, and shortened when even that is too narrow.
    const int room = screen_width - 2 * EDGE;
    char keys[96], footer[96];
    const int keys_w = fit_key_line(keys, sizeof keys, room, PAGE_LINES[page][0]);
    int foot_w = fit_key_line(footer, sizeof footer, room, PAGE_LINES[page][1]);
    // A notice (no climb to watch) stands in place of the footer for a while.
    const char* foot = footer;
    if (world.menus.noticeFrames > 0) {
        foot = world.menus.notice.c_str();
        int h = 0;
        text_size(foot, &foot_w, &h);
    }
    for (const auto& [text, w, y] : {std::tuple<const char*, int, int>{keys, keys_w, KEYS_Y},
                                     std::tuple<const char*, int, int>{foot, foot_w, FOOTER_Y}})
        menu_text(screen, text, MENU_ITEM_X + w > screen_width - EDGE ? centred_x(text) : MENU_ITEM_X, y);
    const int row = how_to_play_cursor_row(world);
    if (row >= 0)
        draw_menu_cursor_on_row(world, screen, row);
}

int how_to_play_cursor_row(const World& world)
{
    const int32_t page = std::clamp<int32_t>(world.menus.howToPlayPage, 0, HOW_TO_PLAY_PAGE_COUNT - 1);
    return page == HOW_TO_PLAY_PAGE_COUNT - 1 ? world.screen.menuCursor : -1;
}
