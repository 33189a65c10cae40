// The Controls page: every action's key and pad buttons, and choosing new ones.
#include "menu/controls_page.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/screen_state.h"
#include "game/key_bindings.h"
#include "menu/menu_common.h"
#include "render/surface.h"

namespace {

// The second page: the controls of a replay being watched.
const char* const REPLAY_CONTROL_LINES[] = {
    "p: pause, resume",
    ", and .: a frame back, on",
    "   (held: rewind, play)",
    "Down, Up: slower, faster",
    "Left, Right: 5 s back, on",
    "Home, End: start, end",
    "space, Esc: leave",
    " ",
    "Joystick: 14 pause",
    "11, 12: a frame back, on",
    "d-pad, stick: as the arrows",
    "8: start  18: end",
    "Left: back",
};

// Each action, then "Defaults" and "Back".
constexpr int32_t ROW_DEFAULTS = ACTION_COUNT;
constexpr int32_t ROW_BACK = ACTION_COUNT + 1;
constexpr int32_t ROW_COUNT = ACTION_COUNT + 2;
// Rows that fit between the headings and the two lines at the foot; more scroll.
constexpr int32_t ROWS_SHOWN = 11;

constexpr int KEY_COLUMN_X = 194;
constexpr int PAD_COLUMN_X = 262;
constexpr int RIGHT_MARGIN = 10;
constexpr int TITLE_Y = 12;
constexpr int HEADING_Y = 31;
constexpr int NOTE_Y = 202;
constexpr int HINT_Y = 216;

bool key_down(const FrameInput& input, int k)
{
    return input.keysHeld[static_cast<size_t>(k)];
}

bool pad_down(const FrameInput& input, int b)
{
    return (input.padButtons >> b & 1u) != 0;
}

bool anything_held(const FrameInput& input)
{
    for (int k = 1; k < KEY_COUNT; k++)
        if (key_down(input, k) && key_refusal(static_cast<Key>(k)).empty())
            return true;
    for (int b = 0; b < PAD_BUTTON_LIMIT; b++)
        if (pad_down(input, b))
            return true;
    return false;
}

void remap_done(World& world, Sound sound)
{
    world.menus.remapAction = -1;
    world.menus.remapReleased = false;
    world.screen.inputLatch = true;
    world_sound(world, sound);
}

// Waiting for the action's new key or button: first for every control to be let go (the Select
// that chose the action is still down), then for the first one pressed.
void remap_step(World& world, const FrameInput& input)
{
    MenuState& m = world.menus;
    if (!m.remapReleased) {
        if (!anything_held(input))
            m.remapReleased = true;
        return;
    }
    if (key_down(input, KEY_ESCAPE)) {
        remap_done(world, SOUND_MENU_MOVE);
        return;
    }
    const Action action = static_cast<Action>(m.remapAction);
    for (int k = 1; k < KEY_COUNT; k++) {
        const Key key = static_cast<Key>(k);
        if (key_down(input, k) && key_refusal(key).empty()) {
            bind_key(action, key);
            save_key_bindings(KEYS_FILE_NAME);
            remap_done(world, SOUND_MENU_CHOOSE);
            return;
        }
    }
    for (int b = 0; b < PAD_BUTTON_LIMIT; b++) {
        if (pad_down(input, b) && button_refusal(b).empty()) {
            bind_button(action, b);
            save_key_bindings(KEYS_FILE_NAME);
            remap_done(world, SOUND_MENU_CHOOSE);
            return;
        }
    }
}

// The first row shown moves only as far as it must to show the cursor's.
void follow_cursor(World& world)
{
    int32_t& top = world.menus.controlsTopRow;
    top = std::min(top, world.screen.menuCursor);
    top = std::max(top, world.screen.menuCursor - ROWS_SHOWN + 1);
    top = std::max<int32_t>(0, std::min(top, ROW_COUNT - ROWS_SHOWN));
}

std::string row_label(int32_t row)
{
    if (row < ACTION_COUNT)
        return ACTIONS[row].label;
    return row == ROW_BACK ? "Back" : "Defaults";
}

}  // namespace

void enter_controls_page(World& world)
{
    menu_go_to_page(world, SCREEN_CONTROLS);
    world.menus.remapAction = -1;
    world.menus.remapReleased = false;
    world.menus.controlsTopRow = 0;
    world.menus.controlsPage = 0;
}

namespace {

// The second page lists a replay's controls, which are not the player's to change: any of Left,
// Select or Escape turns back to the first.
int replay_controls_step(World& world)
{
    const ControlState& c = world.counters.controls;
    if (!world.screen.inputLatch && (c.left || c.select || c.escape)) {
        world.menus.controlsPage = 0;
        world.screen.inputLatch = true;
        world_sound(world, SOUND_MENU_MOVE);
    }
    if (!c.left && !c.select && !c.escape)
        world.screen.inputLatch = false;
    return false;
}

}  // namespace

bool controls_page_step(World& world, const FrameInput& input)
{
    if (world.menus.remapAction >= 0) {
        remap_step(world, input);
        return false;
    }
    if (world.menus.controlsPage == 1)
        return replay_controls_step(world);
    const ControlState& c = world.counters.controls;
    if (c.right && !world.screen.inputLatch) {
        world.menus.controlsPage = 1;
        world.screen.inputLatch = true;
        world_sound(world, SOUND_MENU_MOVE);
        return false;
    }
    if (c.select && !world.screen.inputLatch) {
        world.screen.inputLatch = true;
        if (world.screen.menuCursor >= 0 && world.screen.menuCursor < ACTION_COUNT) {
            world.menus.remapAction = world.screen.menuCursor;
            world.menus.remapReleased = false;
            world_sound(world, SOUND_MENU_CHOOSE);
        } else if (world.screen.menuCursor == ROW_DEFAULTS) {
            key_bindings_defaults();
            save_key_bindings(KEYS_FILE_NAME);
            world_sound(world, SOUND_MENU_CHOOSE);
        } else {
            menu_go_to_page(world, SCREEN_MAIN_MENU);
        }
        return false;
    }
    if (c.escape && !world.screen.inputLatch) {
        menu_go_to_page(world, SCREEN_MAIN_MENU);
        return false;
    }
    if (!world.screen.inputLatch && (c.up || c.down)) {
        if (c.up)
            world.screen.menuCursor = world.screen.menuCursor <= 0 ? ROW_COUNT - 1 : world.screen.menuCursor - 1;
        else
            world.screen.menuCursor = world.screen.menuCursor >= ROW_COUNT - 1 ? 0 : world.screen.menuCursor + 1;
        world.screen.inputLatch = true;
        follow_cursor(world);
        menu_move_sparkle_on_row(world, world.screen.menuCursor - world.menus.controlsTopRow);
        world_sound(world, SOUND_MENU_MOVE);
    }
    if (!c.up && !c.down && !c.select && !c.escape && !c.right)
        world.screen.inputLatch = false;
    return false;
}

void draw_controls_page(const World& world, Picture& screen)
{
    // Right turns to the keys of a replay being watched, Left back.
    if (world.menus.controlsPage == 1) {
        menu_title(screen, "Replay Controls");
        menu_lines(screen, REPLAY_CONTROL_LINES, count_of(REPLAY_CONTROL_LINES));
        return;
    }
    const int32_t top = world.menus.controlsTopRow;
    menu_title(screen, "Controls", TITLE_Y);
    menu_text(screen, "Key", KEY_COLUMN_X, HEADING_Y);
    menu_text(screen, "Pad", PAD_COLUMN_X, HEADING_Y);
    for (int32_t row = top; row < ROW_COUNT && row < top + ROWS_SHOWN; row++) {
        const int y = MENU_ITEM_Y + MENU_LINE_STEP * (row - top);
        menu_text(screen, row_label(row), MENU_ITEM_X, y);
        if (row >= ACTION_COUNT)
            continue;
        if (row == world.menus.remapAction) {
            menu_text(screen, "press one...", KEY_COLUMN_X, y);
            continue;
        }
        const Binding& b = keyBindings[static_cast<size_t>(row)];
        const std::string key = key_text(b.key);
        menu_text(screen, key, KEY_COLUMN_X, y);
        // A long key name pushes the buttons right rather than running into them, and a long list
        // of buttons is pulled left to keep clear of the edge.
        int w = 0, h = 0;
        text_size(key, &w, &h);
        const std::string buttons = buttons_text(b);
        int bw = 0;
        text_size(buttons, &bw, &h);
        menu_text(screen, buttons, std::min(std::max(PAD_COLUMN_X, KEY_COLUMN_X + w + 6), screen_width - RIGHT_MARGIN - bw), y);
    }
    // Composed in place: a page that stays on the screen allocates nothing per frame.
    const std::string_view note = "F11: full screen   Pad 16, 17: volume";
    char hint[64] = "Press a key or button (Esc: keep)";
    if (world.menus.remapAction < 0)
        std::snprintf(hint, sizeof hint, "%s: change   Right: a replay's keys",
                      key_text(keyBindings[ACTION_THRUST].key).c_str());
    menu_text(screen, note, centred_x(note), NOTE_Y);
    menu_text(screen, hint, centred_x(hint), HINT_Y);
    draw_menu_cursor_on_row(world, screen, controls_page_cursor_row(world));
}

int controls_page_cursor_row(const World& world)
{
    return world.menus.controlsPage == 1 ? -1 : world.screen.menuCursor - world.menus.controlsTopRow;
}
