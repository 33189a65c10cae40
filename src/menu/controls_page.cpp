// The Controls page: every action's key and pad buttons, and choosing new ones.
#include "menu/controls_page.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/screen_state.h"
#include "game/key_bindings.h"
#include "game/key_labels.h"
#include "game/watch_keys.h"
#include "menu/menu_common.h"
#include "render/surface.h"

namespace {

// The second page: the controls of a replay being watched, named by the keys in force.
struct WatchNames {
    char of[W_COUNT][KEY_LABEL_BYTES];
    const char* operator[](WatchControl c) const { return of[c]; }
};

WatchNames watch_names(bool shortened)
{
    WatchNames n;
    for (int c = 0; c < W_COUNT; c++) {
        watch_key_label(n.of[c], static_cast<WatchControl>(c), shortened);
        if (n.of[c][0] == '\0')
            std::snprintf(n.of[c], KEY_LABEL_BYTES, "-");
    }
    return n;
}

// A line of the page: fixed, or composed from the keys.
struct ReplayControlLine {
    const char* text;
    KeyLineComposer compose;
};

const ReplayControlLine REPLAY_CONTROL_LINES[] = {
    {nullptr, [](char* o, size_t n, bool s) { std::snprintf(o, n, "%s: pause, resume", watch_names(s)[W_PAUSE]); }},
    {nullptr,
     [](char* o, size_t n, bool s) {
         const WatchNames k = watch_names(s);
         std::snprintf(o, n, "%s and %s: a frame back, on", k[W_BACK], k[W_FORWARD]);
     }},
    {"   (held: rewind, play)", nullptr},
    {nullptr,
     [](char* o, size_t n, bool s) {
         const WatchNames k = watch_names(s);
         std::snprintf(o, n, "%s, %s: slower, faster", k[W_SLOWER], k[W_FASTER]);
     }},
    {nullptr,
     [](char* o, size_t n, bool s) {
         const WatchNames k = watch_names(s);
         std::snprintf(o, n, "%s, %s: 5 s back, on", k[W_SKIP_BACK], k[W_SKIP_FORWARD]);
     }},
    {nullptr,
     [](char* o, size_t n, bool s) {
         const WatchNames k = watch_names(s);
         std::snprintf(o, n, "%s, %s: start, end", k[W_START], k[W_END]);
     }},
    {nullptr,
     [](char* o, size_t n, bool s) {
         const KeyLabels k = key_labels(s);
         std::snprintf(o, n, "%s, %s: leave", k[ACTION_PAUSE], k[ACTION_BACK]);
     }},
    {" ", nullptr},
    {"Pad: x pause, resume", nullptr},
    {"shoulders: a frame back, on", nullptr},
    {"d-pad, stick: as the arrows", nullptr},
    {"back: start  y: end", nullptr},
    {nullptr, [](char* o, size_t n, bool s) { std::snprintf(o, n, "%s: back", key_labels(s)[ACTION_TURN_LEFT]); }},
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
constexpr int COLUMN_GAP = 6;
const char* const REMAP_PROMPT = "press one...";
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

// The first pad button held, the standard ones before the pad's own (which a standard pad's are
// too); NO_BUTTON for none. `bindable`: only one that can be bound.
int pad_button_held(const FrameInput& input, bool bindable)
{
    for (int b = 0; b < PAD_BUTTON_LIMIT; b = b + 1 == PAD_STANDARD_BUTTONS ? PAD_RAW : b + 1)
        if (pad_down(input, b) && (!bindable || button_refusal(b).empty()))
            return b;
    return NO_BUTTON;
}

bool anything_held(const FrameInput& input)
{
    for (int k = 1; k < KEY_COUNT; k++)
        if (key_down(input, k) && key_refusal(static_cast<Key>(k)).empty())
            return true;
    return pad_button_held(input, false) != NO_BUTTON;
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
    const int button = pad_button_held(input, true);
    if (button != NO_BUTTON) {
        bind_button(action, button);
        save_key_bindings(KEYS_FILE_NAME);
        remap_done(world, SOUND_MENU_CHOOSE);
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

namespace {

int width_of(std::string_view text)
{
    int w = 0, h = 0;
    text_size(text, &w, &h);
    return w;
}

// The widest key name of the actions, whole or short. The "press one..." that stands in for one
// has its row to itself: it may run on into the Pad column.
int key_column_width(bool shortened)
{
    int w = width_of("Key");
    for (int a = 0; a < ACTION_COUNT; a++) {
        const Key key = keyBindings[static_cast<size_t>(a)].key;
        w = std::max(w, width_of(shortened ? key_short_text(key) : key_text(key)));
    }
    return w;
}

}  // namespace

ControlsColumns controls_columns()
{
    int label_w = 0;
    for (int32_t row = 0; row < ROW_COUNT; row++)
        label_w = std::max(label_w, width_of(row_label(row)));
    const auto pad_column_width = [](bool shortened) {
        int w = width_of("Pad");
        for (int a = 0; a < ACTION_COUNT; a++)
            w = std::max(w, width_of(buttons_text(keyBindings[static_cast<size_t>(a)], shortened)));
        return w;
    };
    const int label_end = MENU_ITEM_X + label_w + COLUMN_GAP;
    const int right = screen_width - RIGHT_MARGIN;
    ControlsColumns c;
    for (bool shortened : {false, true}) {
        const int key_w = key_column_width(shortened);
        const int pad_w = pad_column_width(shortened);
        c.shortNames = shortened;
        c.keyX = std::max(KEY_COLUMN_X, label_end);
        c.padX = std::max(PAD_COLUMN_X, c.keyX + key_w + COLUMN_GAP);
        if (c.padX + pad_w <= right)
            return c;
        // Past the right edge: the buttons keep to it, and the keys move left as far as the labels let them.
        c.padX = right - pad_w;
        c.keyX = std::min(c.keyX, c.padX - COLUMN_GAP - key_w);
        if (c.keyX >= label_end)
            return c;
    }
    // Nothing narrower to be had: the columns as close as they go.
    c.keyX = label_end;
    c.padX = c.keyX + key_column_width(true) + COLUMN_GAP;
    return c;
}

void draw_controls_page(const World& world, Picture& screen)
{
    // Right turns to the keys of a replay being watched, Left back.
    if (world.menus.controlsPage == 1) {
        menu_title(screen, "Replay Controls");
        char line[96];
        for (int i = 0; i < count_of(REPLAY_CONTROL_LINES); i++) {
            const ReplayControlLine& l = REPLAY_CONTROL_LINES[i];
            const char* text = l.text;
            if (l.compose != nullptr) {
                fit_key_line(line, sizeof line, screen_width - RIGHT_MARGIN - MENU_ITEM_X, l.compose);
                text = line;
            }
            menu_text(screen, text, MENU_ITEM_X, MENU_ITEM_Y + MENU_LINE_STEP * i);
        }
        return;
    }
    const int32_t top = world.menus.controlsTopRow;
    const ControlsColumns columns = controls_columns();
    menu_title(screen, "Controls", TITLE_Y);
    menu_text(screen, "Key", columns.keyX, HEADING_Y);
    menu_text(screen, "Pad", columns.padX, HEADING_Y);
    for (int32_t row = top; row < ROW_COUNT && row < top + ROWS_SHOWN; row++) {
        const int y = MENU_ITEM_Y + MENU_LINE_STEP * (row - top);
        menu_text(screen, row_label(row), MENU_ITEM_X, y);
        if (row >= ACTION_COUNT)
            continue;
        if (row == world.menus.remapAction) {
            menu_text(screen, REMAP_PROMPT, columns.keyX, y);
            continue;
        }
        const Binding& b = keyBindings[static_cast<size_t>(row)];
        menu_text(screen, columns.shortNames ? key_short_text(b.key) : key_text(b.key), columns.keyX, y);
        menu_text(screen, buttons_text(b, columns.shortNames), columns.padX, y);
    }
    // Composed in place: a page that stays on the screen allocates nothing per frame.
    const std::string_view note = "F11: full screen   Pad 16, 17: volume";
    char hint[96] = "Press a key or button (Esc: keep)";
    if (world.menus.remapAction < 0)
        fit_key_line(hint, sizeof hint, screen_width - 2 * RIGHT_MARGIN, [](char* o, size_t n, bool s) {
            const KeyLabels k = key_labels(s);
            std::snprintf(o, n, "%s: change   %s: a replay's keys", k[ACTION_THRUST], k[ACTION_TURN_RIGHT]);
        });
    menu_text(screen, note, centred_x(note), NOTE_Y);
    menu_text(screen, hint, centred_x(hint), HINT_Y);
    draw_menu_cursor_on_row(world, screen, controls_page_cursor_row(world));
}

int controls_page_cursor_row(const World& world)
{
    return world.menus.controlsPage == 1 ? -1 : world.screen.menuCursor - world.menus.controlsTopRow;
}
