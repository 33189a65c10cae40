// The on-screen keyboard on which the player types a name.
#include "menu/name_entry.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "audio/audio.h"
#include "core/world.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "render/shapes.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "replay/replay.h"

const NameKey name_keys[30] = {
    {'A', 0, 0},    {'B', 15, 0},   {'C', 31, 0},   {'D', 47, 0},   {'E', 63, 0},
    {'F', 79, 0},   {'G', 95, 0},   {'H', 112, 0},  {'I', 128, 0},  {'J', 144, 0},
    {'K', 0, 15},   {'L', 15, 15},  {'M', 31, 15},  {'N', 47, 15},  {'O', 63, 15},
    {'P', 79, 15},  {'Q', 95, 15},  {'R', 112, 15}, {'S', 128, 15}, {'T', 144, 15},
    {'U', 0, 31},   {'V', 15, 31},  {'W', 31, 31},  {'X', 47, 31},  {'Y', 63, 31},
    {'Z', 79, 31},  {'-', 95, 31},  {' ', 112, 31}, {'<', 128, 31}, {'>', 144, 31},
};

namespace {

constexpr int CELL_DELETE = 28;
constexpr int CELL_DONE = 29;
constexpr int NAME_LENGTH_MAX = 8;
constexpr int KEYS_X = 80;
constexpr int KEYS_Y = 160;
constexpr int NAME_X = 120;
constexpr int NAME_Y = 76;
const char* const HELP_LINE = "Enter: done   Esc: as it was";

// Keys held as the page opened (the Select that chose it): their key-down may still be waiting in
// the queue, and must not type. Each is let through again once seen released.
std::array<bool, KEY_COUNT> heldAtEntry = {};

void leave_to(int32_t page)
{
    screenState = page;
    menuPage = page;
    // Back on the options page the cursor stays on the item that led here.
    menuCursor = page == SCREEN_OPTIONS ? 4 : 0;
    inputLatch = 1;
    play_sound(5);
}

size_t name_bytes()
{
    return sizeof gameRecord.playerName;
}

void type_character(char c)
{
    char* name = gameRecord.playerName;
    if (nameLength < 0 || nameLength >= NAME_LENGTH_MAX)
        return;
    name[nameLength] = c;
    nameLength++;
    // Clear the rest, so no older name leaves anything behind in the replay headers.
    std::memset(name + nameLength, 0, name_bytes() - static_cast<size_t>(nameLength));
}

void delete_character()
{
    if (nameLength <= 0 || nameLength > NAME_LENGTH_MAX)
        return;
    nameLength--;
    std::memset(gameRecord.playerName + nameLength, 0, name_bytes() - static_cast<size_t>(nameLength));
}

bool typeable(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
}

void open_page(int32_t for_table)
{
    nameCell = 0;
    // Editing starts at the end of the stored name: a letter typed adds to it, delete shortens it.
    nameLength = static_cast<int32_t>(strnlen(gameRecord.playerName, NAME_LENGTH_MAX));
    std::memcpy(world.menus.nameBefore, gameRecord.playerName, name_bytes());
    nameForTable = for_table;
    menuCursor = 0;
    screenState = SCREEN_NAME_ENTRY;
    menuPage = SCREEN_NAME_ENTRY;
    for (int k = 1; k < KEY_COUNT; k++)
        heldAtEntry[static_cast<size_t>(k)] = key_held(static_cast<Key>(k));
}

// The table entry of the game just played, under the name now given; then its table.
// Half a second in which the table of a new high score takes no control.
constexpr int32_t TABLE_SETTLE_FRAMES = 20;

void make_table_entry()
{
    nameForTable = 0;
    // The finished recording carries the name it was started under: the entry is a copy of it, so
    // the name given now goes into it first. Should that fail the entry is still made.
    replay_set_player_name(replay_slot_name(gameRecord.recordSlot), gameRecord.playerName, name_bytes());
    if (high_score_insert() == 1) {
        const int32_t place_row = menuCursor;
        leave_to(SCREEN_HIGH_SCORES);
        menuCursor = place_row;
        high_scores_load();
        // A thrust still held (or tapped again) from giving the name must not start the entry's replay.
        world.menus.tableSettleFrames = TABLE_SETTLE_FRAMES;
    } else {
        leave_to(SCREEN_START_MENU);
    }
}

void keep_old_name()
{
    std::memcpy(gameRecord.playerName, world.menus.nameBefore, name_bytes());
    nameLength = static_cast<int32_t>(strnlen(gameRecord.playerName, NAME_LENGTH_MAX));
}

void accept_name()
{
    // No one is nameless in a table: a name deleted to nothing stays as it was.
    if (gameRecord.playerName[0] == '\0')
        keep_old_name();
    if (nameForTable == 1)
        make_table_entry();
    else
        leave_to(SCREEN_OPTIONS);
}

void press_cell()
{
    if (nameCell >= 0 && nameCell < CELL_DELETE)
        type_character(static_cast<char>(name_keys[nameCell].character));
    else if (nameCell == CELL_DELETE)
        delete_character();
    else if (nameCell == CELL_DONE)
        accept_name();
}

}  // namespace

void enter_name_entry()
{
    open_page(0);
}

void enter_name_entry_for_table()
{
    open_page(1);
}

void name_entry_key(const Event& event)
{
    if (event.kind != EVENT_KEY_DOWN || event.alt || event.key <= KEY_UNKNOWN || event.key >= KEY_COUNT)
        return;
    bool& stale = heldAtEntry[static_cast<size_t>(event.key)];
    if (stale) {
        stale = false;
        return;
    }
    if (event.key == KEY_BACKSPACE) {
        delete_character();
    } else if (event.key == KEY_RETURN || event.key == KEY_KP_ENTER) {
        accept_name();
    } else if (event.key == KEY_ESCAPE) {
        keep_old_name();
        accept_name();
    } else if (typeable(event.text)) {
        type_character(event.text);
    }
}

void finish_pending_table_entry()
{
    if (screenState != SCREEN_NAME_ENTRY || nameForTable != 1)
        return;
    keep_old_name();
    make_table_entry();
}

void name_entry_step()
{
    for (int k = 1; k < KEY_COUNT; k++)
        if (!key_held(static_cast<Key>(k)))
            heldAtEntry[static_cast<size_t>(k)] = false;
    // The keys that type are the page's own (name_entry_key): only the others, and the pad, work
    // the grid.
    const ControlState c = read_controls(true);
    if (c.start && inputLatch == 0) {
        if (nameForTable == 1)
            accept_name();
        else
            leave_to(SCREEN_MAIN_MENU);
        return;
    }
    if (c.escape && inputLatch == 0) {
        keep_old_name();
        accept_name();
        return;
    }
    if (inputLatch == 0) {
        // The box stops at the row ends; a blocked move does not count as a press.
        if (c.left) {
            if (nameCell != 0 && nameCell != 10 && nameCell != 20) {
                nameCell--;
                inputLatch = 1;
            }
        } else if (c.right) {
            if (nameCell != 9 && nameCell != 19 && nameCell != 29) {
                nameCell++;
                inputLatch = 1;
            }
        }
    }
    if (inputLatch == 0) {
        if (c.down) {
            if (nameCell + 10 < 30) {
                nameCell += 10;
                inputLatch = 1;
            }
        } else if (c.up) {
            if (nameCell - 10 >= 0) {
                nameCell -= 10;
                inputLatch = 1;
            }
        }
    }
    if (c.select && inputLatch == 0) {
        inputLatch = 1;
        press_cell();
    }
    if (!c.up && !c.down && !c.select && !c.left && !c.right && !c.start && !c.escape)
        inputLatch = 0;
}

void draw_name_entry()
{
    const std::string heading = "Enter your Name";
    draw_text(screen, heading, static_cast<int16_t>(centred_x(heading)), 20, 0, 0, 0);
    if (nameForTable == 1) {
        const std::string_view news = "Your game made the table!";
        draw_text(screen, news, static_cast<int16_t>(centred_x(news)), 48, 0, 0, 0);
    }
    const std::string name = printable_name(gameRecord.playerName, static_cast<int>(name_bytes()));
    draw_text(screen, name, NAME_X, NAME_Y, 0, 0, 0);
    draw_text(screen, HELP_LINE, static_cast<int16_t>(centred_x(HELP_LINE)), 112, 0, 0, 0);
    // The cursor: a bar where the next letter goes, as tall as a capital.
    if (!picture_empty(screen)) {
        int w = 0, h = 0, cap_w = 0, cap_h = 0;
        text_size(name, &w, &h);
        text_size("M", &cap_w, &cap_h);
        const int x = NAME_X + w + 1;
        const int top = NAME_Y + cap_h / 5;
        const int bottom = NAME_Y + cap_h - cap_h / 5;
        PixelTarget target = pixel_target(screen);
        draw_line(x, top, x, bottom, rgb565(0, 0, 0), target);
        draw_line(x + 1, top, x + 1, bottom, rgb565(0, 0, 0), target);
    }
    for (int i = 0; i < CELL_DELETE; i++) {
        const std::string key(1, static_cast<char>(name_keys[i].character));
        int w = 0, h = 0;
        text_size(key, &w, &h);
        draw_text(screen, key, static_cast<int16_t>(name_keys[i].x + 88 - w / 2),
                  static_cast<int16_t>(name_keys[i].y + KEYS_Y + 2), 0, 0, 0);
    }
    // The two picture keys are keyed on white.
    const Picture* pictures[2] = {&key_back_image, &key_ok_image};
    for (int k = 0; k < 2; k++) {
        const NameKey& key = name_keys[CELL_DELETE + k];
        const Rect src = {0, 0, 16, 16};
        copy_keyed(*pictures[k], &src, screen, key.x + KEYS_X, key.y + KEYS_Y, rgb565(255, 255, 255));
    }
    if (picture_empty(screen) || nameCell < 0 || nameCell > 29)
        return;
    const int bx = name_keys[nameCell].x + KEYS_X;
    const int by = name_keys[nameCell].y + KEYS_Y;
    const uint16_t red = rgb565(255, 0, 0);
    PixelTarget target = pixel_target(screen);
    draw_line(bx, by, bx + 16, by, red, target);
    draw_line(bx, by + 16, bx + 16, by + 16, red, target);
    draw_line(bx, by, bx, by + 16, red, target);
    draw_line(bx + 16, by, bx + 16, by + 16, red, target);
}
