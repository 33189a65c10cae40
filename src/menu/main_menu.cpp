// The main menu: its items, each a label and what choosing it does.
#include "menu/main_menu.h"

#include <cstdio>
#include <string>

#include "core/screen_state.h"
#include "menu/controls_page.h"
#include "menu/how_to_play_page.h"
#include "menu/menu_common.h"
#include "render/surface.h"
#include "replay/high_scores.h"

namespace {

const char* const VERSION_NOTICE = "Cliffhop 1.0  climb on!";
// Index of "Replay Game" in ITEMS: Left/Right on this row changes the slot, and a replay started
// from here brings the cursor back to this row.
constexpr int32_t REPLAY_ITEM = 4;

// What an item does when chosen; true when a game or a replay started.
bool go_to_start_menu(World& world)
{
    menu_go_to_page(world, SCREEN_START_MENU);
    return false;
}

bool go_to_options(World& world)
{
    menu_go_to_page(world, SCREEN_OPTIONS);
    return false;
}

bool go_to_controls(World& world)
{
    enter_controls_page(world);
    return false;
}

bool go_to_high_scores(World& world)
{
    // The tables always open on the first one. Clearing tableAfterGame makes leaving them return
    // to this item rather than to item 0.
    world.menus.scoreTableIndex = 0;
    world.menus.tableAfterGame = false;
    high_scores_load(world);
    menu_go_to_page(world, SCREEN_HIGH_SCORES);
    return false;
}

bool replay_the_slot(World& world)
{
    // The slot is kept within 0..9, so "replay" and its digit fit easily in 24 bytes.
    char path[24];
    std::snprintf(path, sizeof path, "replay%d", static_cast<int>(world.menus.replaySlot));
    // For example, slot 3 gives "Slot 3: no game to replay", shown as the notice when no replay
    // starts.
    const std::string none = "Slot " + std::to_string(world.menus.replaySlot) + ": no game to replay";
    return menu_start_chosen_replay(world, path, none, REPLAY_ITEM);
}

bool go_to_credits(World& world)
{
    menu_go_to_page(world, SCREEN_CREDITS);
    return false;
}

bool go_to_how_to_play(World& world)
{
    enter_how_to_play(world);
    return false;
}

bool exit_game(World& world)
{
    // Returns false even though the game is quitting, because no game or replay started. The latch
    // keeps the press from acting again.
    world.screen.inputLatch = true;
    set_paused(world, true);
    world_event(world, WORLD_EVENT_QUIT);
    return false;
}

struct MainMenuItem {
    const char* label;
    // main_menu_item_of looks items up by this field to put the cursor back. Items with 0 lead to
    // no page.
    int32_t page;   // the page it leads to, or 0
    bool (*choose)(World& world);   // true when a game or a replay started
};

const MainMenuItem ITEMS[] = {
    {"Start Game", SCREEN_START_MENU, go_to_start_menu},
    {"Options", SCREEN_OPTIONS, go_to_options},
    {"Controls", SCREEN_CONTROLS, go_to_controls},
    {"High Scores", SCREEN_HIGH_SCORES, go_to_high_scores},
    {"Replay Game", 0, replay_the_slot},
    {"Credits", SCREEN_CREDITS, go_to_credits},
    {"How To Play", SCREEN_HOW_TO_PLAY, go_to_how_to_play},
    {"Exit", 0, exit_game},
};
// There are eight items, so LAST_ITEM is 7.
constexpr int32_t LAST_ITEM = count_of(ITEMS) - 1;
static_assert(REPLAY_ITEM <= LAST_ITEM, "the slot is chosen beside its item");

}  // namespace

// Returns the first item whose page matches. For example, SCREEN_CREDITS gives 5, and a page no
// item leads to gives 0.
int32_t main_menu_item_of(int32_t page)
{
    for (int32_t i = 0; i <= LAST_ITEM; i++)
        if (ITEMS[i].page == page)
            return i;
    return 0;
}

bool main_menu_step(World& world, const FrameInput&)
{
    // The attract countdown runs first on every frame. If it starts a replay, the rest of the
    // frame is skipped.
    if (menu_attract_step(world))
        return true;
    const ControlState& c = world.counters.controls;
    int32_t& cursor = world.screen.menuCursor;
    if (c.select && !world.screen.inputLatch) {
        world.menus.attractCountdown = ATTRACT_FRAMES;
        // The cursor is range-checked before ITEMS is indexed, and only a true result from choose
        // ends the frame.
        if (cursor >= 0 && cursor <= LAST_ITEM && ITEMS[cursor].choose(world))
            return true;
    }
    // The slot stays within 0..9. The latch is set even at either end, so a held key changes the
    // slot by one step per press.
    if (cursor == REPLAY_ITEM && !world.screen.inputLatch && (c.left || c.right)) {
        if (c.left && world.menus.replaySlot > 0)
            world.menus.replaySlot--;
        else if (!c.left && c.right && world.menus.replaySlot < 9)
            world.menus.replaySlot++;
        world.screen.inputLatch = true;
        world.menus.attractCountdown = ATTRACT_FRAMES;
    }
    // Wraps at both ends: Up from 0 goes to 7, and Down from 7 goes to 0.
    if (menu_move_cursor_wrapping(world, LAST_ITEM))
        world.menus.attractCountdown = ATTRACT_FRAMES;
    // Start here only sparkles and plays a sound; it chooses nothing.
    if (c.start && !world.screen.inputLatch) {
        world.screen.inputLatch = true;
        world.menus.attractCountdown = ATTRACT_FRAMES;
        menu_start_sparkle(world);
        world_sound(world, SOUND_MENU_MOVE);
    }
    // The latch drops only once Up, Down, Select, Escape, Left, Right and Start are all let go.
    menu_release_latch(world, true, true);
    return false;
}

void draw_main_menu(const World& world, Picture& screen)
{
    menu_title(screen, "Main Menu");
    for (int i = 0; i <= LAST_ITEM; i++)
        menu_text(screen, ITEMS[i].label, MENU_ITEM_X, MENU_ITEM_Y + MENU_LINE_STEP * i);
    // Passing MENU_VALUE_X as min_x means a wide slot label is never pulled left of its column.
    menu_value_at(screen, "Slot " + std::to_string(world.menus.replaySlot), MENU_VALUE_X, REPLAY_ITEM, MENU_VALUE_X);
    // The notice sits on the bottom line, whole: its descenders must not run off the screen.
    int w = 0, h = 0;
    // Only the version line is measured, even when a notice is drawn in its place.
    text_size(VERSION_NOTICE, &w, &h);
    int y = screen_height - 14;
    // With y at 14 above the bottom, a line taller than 14 is raised so that its bottom meets the
    // screen's edge.
    if (y + h > screen_height)
        y = screen_height - h;
    menu_text(screen, world.menus.noticeFrames > 0 ? world.menus.notice.c_str() : VERSION_NOTICE, MENU_ITEM_X, y);
    draw_menu_cursor_on_row(world, screen, world.screen.menuCursor);
}

int main_menu_cursor_row(const World& world)
{
    return world.screen.menuCursor;
}
