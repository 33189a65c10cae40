// The Controls page: every action's key and pad buttons, and choosing new ones.
#include "menu/controls_page.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "audio/audio.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/controls.h"
#include "game/key_bindings.h"
#include "menu/menus.h"
#include "platform/input.h"
#include "render/surface.h"

namespace {

constexpr int SOUND_MOVE = 4;
constexpr int SOUND_CHOOSE = 5;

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

// The first pad button held, the standard ones before the pad's own (which a standard pad's are
// too); NO_BUTTON for none. `bindable`: only one that can be bound.
int pad_button_held(bool bindable)
{
    for (int b = 0; b < PAD_RAW + PAD_RAW_BUTTONS; b = b + 1 == PAD_STANDARD_BUTTONS ? PAD_RAW : b + 1)
        if (pad_button(b) && (!bindable || button_refusal(b).empty()))
            return b;
    return NO_BUTTON;
}

bool anything_held()
{
    for (int k = 1; k < KEY_COUNT; k++)
        if (key_held(static_cast<Key>(k)) && key_refusal(static_cast<Key>(k)).empty())
            return true;
    return pad_button_held(false) != NO_BUTTON;
}

void remap_done(int sound)
{
    world.menus.remapAction = -1;
    world.menus.remapReleased = 0;
    inputLatch = 1;
    play_sound(sound);
}

// Waiting for the action's new key or button: first for every control to be let go (the Select
// that chose the action is still down), then for the first one pressed.
void remap_step()
{
    MenuState& m = world.menus;
    if (m.remapReleased == 0) {
        if (!anything_held())
            m.remapReleased = 1;
        return;
    }
    if (key_held(KEY_ESCAPE)) {
        remap_done(SOUND_MOVE);
        return;
    }
    const Action action = static_cast<Action>(m.remapAction);
    for (int k = 1; k < KEY_COUNT; k++) {
        const Key key = static_cast<Key>(k);
        if (key_held(key) && key_refusal(key).empty()) {
            bind_key(action, key);
            save_key_bindings(KEYS_FILE_NAME);
            remap_done(SOUND_CHOOSE);
            return;
        }
    }
    const int button = pad_button_held(true);
    if (button != NO_BUTTON) {
        bind_button(action, button);
        save_key_bindings(KEYS_FILE_NAME);
        remap_done(SOUND_CHOOSE);
    }
}

// The first row shown moves only as far as it must to show the cursor's.
void follow_cursor()
{
    int32_t& top = world.menus.controlsTopRow;
    top = std::min(top, menuCursor);
    top = std::max(top, menuCursor - ROWS_SHOWN + 1);
    top = std::max<int32_t>(0, std::min(top, ROW_COUNT - ROWS_SHOWN));
}

std::string row_label(int32_t row)
{
    if (row < ACTION_COUNT)
        return ACTIONS[row].label;
    return row == ROW_BACK ? "Back" : "Defaults";
}

}  // namespace

void enter_controls_page()
{
    menu_go_to_page(SCREEN_CONTROLS);
    world.menus.remapAction = -1;
    world.menus.remapReleased = 0;
    world.menus.controlsTopRow = 0;
    controlsPage = 0;
}

namespace {

// The second page lists a replay's controls, which are not the player's to change: any of Left,
// Select or Escape turns back to the first.
int replay_controls_step()
{
    const ControlState& c = controls;
    if (inputLatch == 0 && (c.left || c.select || c.escape)) {
        controlsPage = 0;
        inputLatch = 1;
        play_sound(SOUND_MOVE);
    }
    if (!c.left && !c.select && !c.escape)
        inputLatch = 0;
    return 0;
}

}  // namespace

int controls_page_step()
{
    if (world.menus.remapAction >= 0) {
        remap_step();
        return 0;
    }
    if (controlsPage == 1)
        return replay_controls_step();
    const ControlState& c = controls;
    if (c.right && inputLatch == 0) {
        controlsPage = 1;
        inputLatch = 1;
        play_sound(SOUND_MOVE);
        return 0;
    }
    if (c.select && inputLatch == 0) {
        inputLatch = 1;
        if (menuCursor >= 0 && menuCursor < ACTION_COUNT) {
            world.menus.remapAction = menuCursor;
            world.menus.remapReleased = 0;
            play_sound(SOUND_CHOOSE);
        } else if (menuCursor == ROW_DEFAULTS) {
            key_bindings_defaults();
            save_key_bindings(KEYS_FILE_NAME);
            play_sound(SOUND_CHOOSE);
        } else {
            menu_go_to_page(SCREEN_MAIN_MENU);
        }
        return 0;
    }
    if (c.escape && inputLatch == 0) {
        menu_go_to_page(SCREEN_MAIN_MENU);
        return 0;
    }
    if (inputLatch == 0 && (c.up || c.down)) {
        if (c.up)
            menuCursor = menuCursor <= 0 ? ROW_COUNT - 1 : menuCursor - 1;
        else
            menuCursor = menuCursor >= ROW_COUNT - 1 ? 0 : menuCursor + 1;
        inputLatch = 1;
        follow_cursor();
        menu_move_sparkle_on_row(menuCursor - world.menus.controlsTopRow);
        play_sound(SOUND_MOVE);
    }
    if (!c.up && !c.down && !c.select && !c.escape && !c.right)
        inputLatch = 0;
    return 0;
}

void draw_controls_page()
{
    const int32_t top = world.menus.controlsTopRow;
    menu_title("Controls", TITLE_Y);
    menu_text("Key", KEY_COLUMN_X, HEADING_Y);
    menu_text("Pad", PAD_COLUMN_X, HEADING_Y);
    for (int32_t row = top; row < ROW_COUNT && row < top + ROWS_SHOWN; row++) {
        const int y = MENU_ITEM_Y + MENU_LINE_STEP * (row - top);
        menu_text(row_label(row), MENU_ITEM_X, y);
        if (row >= ACTION_COUNT)
            continue;
        if (row == world.menus.remapAction) {
            menu_text("press one...", KEY_COLUMN_X, y);
            continue;
        }
        const Binding& b = keyBindings[static_cast<size_t>(row)];
        const std::string key = key_text(b.key);
        menu_text(key, KEY_COLUMN_X, y);
        // A long key name pushes the buttons right rather than running into them, and a long list
        // of buttons is pulled left to keep clear of the edge.
        int w = 0, h = 0;
        text_size(key, &w, &h);
        const std::string buttons = buttons_text(b);
        int bw = 0;
        text_size(buttons, &bw, &h);
        menu_text(buttons, std::min(std::max(PAD_COLUMN_X, KEY_COLUMN_X + w + 6), screen_width - RIGHT_MARGIN - bw), y);
    }
    // Composed in place: a page that stays on the screen allocates nothing per frame.
    const std::string_view note = "F11: full screen   Pad 16, 17: volume";
    char hint[64] = "Press a key or button (Esc: keep)";
    if (world.menus.remapAction < 0)
        std::snprintf(hint, sizeof hint, "%s: change   Right: a replay's keys",
                      key_text(keyBindings[ACTION_THRUST].key).c_str());
    menu_text(note, centred_x(note), NOTE_Y);
    menu_text(hint, centred_x(hint), HINT_Y);
    draw_menu_cursor_on_row(menuCursor - top, 1);
}
