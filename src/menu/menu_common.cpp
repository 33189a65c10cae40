// What the menu pages share: their layout, the moves between pages, the cursor star, notices and the attract mode.
#include "menu/menu_common.h"

#include <cstdio>

#include "core/game_modes.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/new_game.h"
#include "menu/main_menu.h"
#include "render/shapes.h"
#include "render/surface.h"
#include "replay/replay.h"

namespace {

// The number of frames a notice stays in place of a page's footer.
constexpr int32_t NOTICE_FRAMES = 120;

bool any_replay_slot_used()
{
    // Looks through slots 0..9, and counts a slot as used only when replay_file_exists returns
    // exactly 1.
    for (int32_t slot = 0; slot <= 9; slot++)
        if (replay_file_exists(replay_slot_name(slot)) == 1)
            return true;
    return false;
}

int cursor_row_y(int row)
{
    // Row 0 sits at y 55 and row 2 at 83.
    return MENU_CURSOR_Y + MENU_LINE_STEP * row;
}

}  // namespace

void menu_go_to_page(World& world, int32_t page)
{
    // The old page must be read before screenState is overwritten, because both the cursor choice
    // and the tableAfterGame rule depend on it.
    const int32_t from = world.screen.screenState;
    world.screen.screenState = page;
    world.screen.menuPage = page;
    // For example, returning from SCREEN_OPTIONS puts the cursor on item 1; every other page
    // starts on row 0.
    world.screen.menuCursor = page == SCREEN_MAIN_MENU ? main_menu_item_of(from) : 0;
    // Coming from the place a game just earned, "play again" is the one key away.
    if (page == SCREEN_MAIN_MENU && from == SCREEN_HIGH_SCORES && world.menus.tableAfterGame)
        world.screen.menuCursor = 0;
    // Cleared whenever the tables are left, after its use just above.
    if (from == SCREEN_HIGH_SCORES)
        world.menus.tableAfterGame = false;
    // The latch stops the press that chose this page from acting on the new one, and any notice
    // from the old page is dropped.
    world.screen.inputLatch = true;
    world.menus.noticeFrames = 0;
    world_sound(world, SOUND_MENU_CHOOSE);
}

void menu_show_notice(World& world, const std::string& text)
{
    // Replaces any notice already showing and restarts its 120 frames.
    world.menus.notice = text;
    world.menus.noticeFrames = NOTICE_FRAMES;
    world_sound(world, SOUND_MENU_MOVE);
}

bool menu_start_chosen_replay(World& world, const std::string& path, const std::string& none, int32_t item)
{
    world.screen.inputLatch = true;
    // These are set before start_replay is tried, so they are set whether or not the replay
    // starts.
    world.menus.pageAfterReplay = SCREEN_MAIN_MENU;
    world.menus.cursorAfterReplay = item;
    if (start_replay(world, path))
        return true;
    menu_show_notice(world, none);
    return false;
}

bool start_demo(World& world, int32_t mode)
{
    const GameModeInfo* rules = game_mode_info(mode);
    // Returns false when the mode has no info or its demo file does not start; the demo flag is
    // set only after a successful start.
    if (rules == nullptr || !start_replay(world, rules->demoFile))
        return false;
    world.replay.demo = true;
    return true;
}

bool menu_attract_step(World& world)
{
    // After a reset to 1000, the first 1000 calls count down to 0, and the 1001st call reaches -1
    // and starts a game.
    world.menus.attractCountdown--;
    if (world.menus.attractCountdown >= 0)
        return false;
    // The count is reset before anything is tried, so if nothing starts, the next attempt waits a
    // full count again.
    world.menus.attractCountdown = ATTRACT_FRAMES;
    world.menus.pageAfterReplay = SCREEN_MAIN_MENU;
    world.menus.cursorAfterReplay = 0;
    // A player with no games of their own yet is shown how a climb goes.
    if (!any_replay_slot_used())
        return start_demo(world, world.menus.demoTurn++ % GAME_MODE_COUNT + 1);
    char path[24];
    // The slot comes from the effect stream, not the game stream.
    std::snprintf(path, sizeof path, "replay%d", static_cast<int>(effect_random_range(world.random, 0, 9)));
    return start_replay(world, path);
}

bool menu_move_cursor_wrapping(World& world, int32_t last)
{
    // A latched cursor does not move. Up takes precedence over Down when both are held.
    if (world.screen.inputLatch)
        return false;
    const ControlState& c = world.counters.controls;
    int32_t& cursor = world.screen.menuCursor;
    if (c.up)
        cursor = cursor <= 0 ? last : cursor - 1;
    else if (c.down)
        cursor = cursor >= last ? 0 : cursor + 1;
    else
        return false;
    // The latch makes a held key move the cursor only one row.
    world.screen.inputLatch = true;
    menu_move_sparkle(world);
    world_sound(world, SOUND_MENU_MOVE);
    return true;
}

bool menu_escape_back(World& world)
{
    // Escape is ignored while the latch is set, so the press that opened a page cannot immediately
    // close it.
    if (!world.counters.controls.escape || world.screen.inputLatch)
        return false;
    menu_go_to_page(world, SCREEN_MAIN_MENU);
    return true;
}

void menu_release_latch(World& world, bool watch_sides, bool watch_start)
{
    const ControlState& c = world.counters.controls;
    // Up, Down, Select and Escape are always watched. Pages that use Left/Right or Start pass
    // true, so holding those keys also keeps the latch.
    bool held = c.up || c.down || c.select || c.escape;
    if (watch_sides)
        held = held || c.left || c.right;
    if (watch_start)
        held = held || c.start;
    if (!held)
        world.screen.inputLatch = false;
}

void menu_move_sparkle_on_row(World& world, int row)
{
    // Draws from the game random stream, so every cursor move advances that stream.
    spawn_ring(world, PARTICLE_SPARK, game_random_range(world.random, 0, 7), 8, MENU_CURSOR_X, cursor_row_y(row), 2, 2, 60);
}

void menu_move_sparkle(World& world)
{
    menu_move_sparkle_on_row(world, world.screen.menuCursor);
}

void menu_start_sparkle(World& world)
{
    spawn_fountain(world, PARTICLE_SPARK, game_random_range(world.random, 0, 7), 30, MENU_CURSOR_X,
                   cursor_row_y(world.screen.menuCursor), 0, 0, 100);
}

void turn_menu_cursor(World& world, int row, bool sparkle)
{
    // The star's points turn a little further at every frame it is shown.
    VectorShape star = {1, 8, 0, 0, 0, world.menus.cursorVertices.data()};
    // The shape points into world.menus.cursorVertices, so the turn is kept there and carries on
    // from it on the next frame.
    rotate_shape(&star, 8);
    if (sparkle)
        spawn_burst(world, PARTICLE_FLICKER, game_random_range(world.random, 0, 7), 10, MENU_CURSOR_X, cursor_row_y(row), 1,
                    1, 1);
}

void draw_menu_cursor_on_row(const World& world, Picture& screen, int row)
{
    // Drawing works on a copy of the points, so the stored star is never changed by drawing and
    // world can stay const.
    std::array<float, 16> points = world.menus.cursorVertices;
    VectorShape star = {1, 8, MENU_CURSOR_X, cursor_row_y(row), rgb565(0, 0, 0), points.data()};
    draw_shape(screen, &star);
}

void menu_text(Picture& screen, std::string_view text, int x, int y)
{
    // The coordinates are narrowed to int16_t for draw_text.
    draw_text(screen, text, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, 0);
}

void menu_title(Picture& screen, std::string_view text, int y)
{
    menu_text(screen, text, centred_x(text), y);
}

void menu_lines(Picture& screen, const char* const* list, int count)
{
    for (int i = 0; i < count; i++)
        menu_text(screen, list[i], MENU_ITEM_X, MENU_ITEM_Y + MENU_LINE_STEP * i);
}

void menu_value_at(Picture& screen, std::string_view text, int x, int row, int min_x)
{
    int w = 0, h = 0;
    text_size(text, &w, &h);
    // Pulled left first so its right edge meets the screen's edge; the min_x check comes after and
    // so takes precedence.
    if (x + w > screen_width)
        x = screen_width - w;
    if (x < min_x)
        x = min_x;
    // Rows are placed the same way as items, so a value lines up with its label on row `row`.
    menu_text(screen, text, x, MENU_ITEM_Y + MENU_LINE_STEP * row);
}
