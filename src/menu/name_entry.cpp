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

void leave_to(World& world, int32_t page)
{
    world.screen.screenState = page;
    world.screen.menuPage = page;
    // Back on the options page the cursor stays on the item that led here.
    world.screen.menuCursor = page == SCREEN_OPTIONS ? 4 : 0;
    world.screen.inputLatch = true;
    world_sound(world, SOUND_MENU_CHOOSE);
}

constexpr size_t name_bytes()
{
    return sizeof(GameRecord::playerName);
}

void type_character(World& world, char c)
{
    char* name = world.gameRecord.playerName;
    if (world.menus.nameLength < 0 || world.menus.nameLength >= NAME_LENGTH_MAX)
        return;
    name[world.menus.nameLength] = c;
    world.menus.nameLength++;
    // Clear the rest, so no older name leaves anything behind in the replay headers.
    std::memset(name + world.menus.nameLength, 0, name_bytes() - static_cast<size_t>(world.menus.nameLength));
}

void delete_character(World& world)
{
    if (world.menus.nameLength <= 0 || world.menus.nameLength > NAME_LENGTH_MAX)
        return;
    world.menus.nameLength--;
    std::memset(world.gameRecord.playerName + world.menus.nameLength, 0, name_bytes() - static_cast<size_t>(world.menus.nameLength));
}

bool typeable(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
}

void open_page(World& world, bool for_table, const FrameInput& input)
{
    world.menus.nameCell = 0;
    // Editing starts at the end of the stored name: a letter typed adds to it, delete shortens it.
    world.menus.nameLength = static_cast<int32_t>(strnlen(world.gameRecord.playerName, NAME_LENGTH_MAX));
    std::memcpy(world.menus.nameBefore, world.gameRecord.playerName, name_bytes());
    world.menus.nameForTable = for_table;
    world.screen.menuCursor = 0;
    world.screen.screenState = SCREEN_NAME_ENTRY;
    world.screen.menuPage = SCREEN_NAME_ENTRY;
    // Keys held as the page opens (the Select that chose it, the thrust held through the last
    // crash) type nothing, however often they repeat, until they have been let go.
    world.menus.keysHeldAtNamePage = input.keysHeld;
}

// The table entry of the game just played, under the name now given; then its table.
// Half a second in which the table of a new high score takes no control.
constexpr int32_t TABLE_SETTLE_FRAMES = 20;

void make_table_entry(World& world)
{
    world.menus.nameForTable = false;
    // The finished recording carries the name it was started under: the entry is a copy of it, so
    // the name given now goes into it first. Should that fail the entry is still made.
    replay_set_player_name(replay_slot_name(world.gameRecord.recordSlot), world.gameRecord.playerName, name_bytes());
    if (high_score_insert(world) == 1) {
        const int32_t place_row = world.screen.menuCursor;
        leave_to(world, SCREEN_HIGH_SCORES);
        world.screen.menuCursor = place_row;
        world.menus.tableAfterGame = true;
        high_scores_load(world);
        // A thrust still held (or tapped again) from giving the name must not start the entry's replay.
        world.menus.tableSettleFrames = TABLE_SETTLE_FRAMES;
    } else {
        leave_to(world, SCREEN_START_MENU);
    }
}

void keep_old_name(World& world)
{
    std::memcpy(world.gameRecord.playerName, world.menus.nameBefore, name_bytes());
    world.menus.nameLength = static_cast<int32_t>(strnlen(world.gameRecord.playerName, NAME_LENGTH_MAX));
}

void accept_name(World& world)
{
    // No one is nameless in a table: a name deleted to nothing stays as it was.
    if (world.gameRecord.playerName[0] == '\0')
        keep_old_name(world);
    if (world.menus.nameForTable)
        make_table_entry(world);
    else
        leave_to(world, SCREEN_OPTIONS);
}

void press_cell(World& world)
{
    if (world.menus.nameCell >= 0 && world.menus.nameCell < CELL_DELETE)
        type_character(world, static_cast<char>(name_keys[world.menus.nameCell].character));
    else if (world.menus.nameCell == CELL_DELETE)
        delete_character(world);
    else if (world.menus.nameCell == CELL_DONE)
        accept_name(world);
}

}  // namespace

void enter_name_entry(World& world, const FrameInput& input)
{
    open_page(world, false, input);
}

void enter_name_entry_for_table(World& world, const FrameInput& input)
{
    open_page(world, true, input);
}

void name_entry_key(World& world, const KeyPress& event)
{
    if (event.alt || event.key <= KEY_UNKNOWN || event.key >= KEY_COUNT)
        return;
    if (world.menus.keysHeldAtNamePage[static_cast<size_t>(event.key)])
        return;
    if (event.key == KEY_BACKSPACE) {
        delete_character(world);
    } else if (event.key == KEY_RETURN || event.key == KEY_KP_ENTER) {
        accept_name(world);
    } else if (event.key == KEY_ESCAPE) {
        keep_old_name(world);
        accept_name(world);
    } else if (typeable(event.text)) {
        type_character(world, event.text);
    }
}

void finish_pending_table_entry(World& world)
{
    if (world.screen.screenState != SCREEN_NAME_ENTRY || world.menus.nameForTable != 1)
        return;
    keep_old_name(world);
    make_table_entry(world);
}

bool name_entry_step(World& world, const FrameInput& input)
{
    world.menus.keysHeldAtNamePage &= input.keysHeld;
    // The keys that type are the page's own (name_entry_key): only the others, and the pad, work
    // the grid.
    const ControlState& c = input.controlsWithoutTyping;
    if (c.start && !world.screen.inputLatch) {
        if (world.menus.nameForTable)
            accept_name(world);
        else
            leave_to(world, SCREEN_MAIN_MENU);
        return false;
    }
    if (c.escape && !world.screen.inputLatch) {
        keep_old_name(world);
        accept_name(world);
        return false;
    }
    if (!world.screen.inputLatch) {
        // The box stops at the row ends; a blocked move does not count as a press.
        if (c.left) {
            if (world.menus.nameCell != 0 && world.menus.nameCell != 10 && world.menus.nameCell != 20) {
                world.menus.nameCell--;
                world.screen.inputLatch = true;
            }
        } else if (c.right) {
            if (world.menus.nameCell != 9 && world.menus.nameCell != 19 && world.menus.nameCell != 29) {
                world.menus.nameCell++;
                world.screen.inputLatch = true;
            }
        }
    }
    if (!world.screen.inputLatch) {
        if (c.down) {
            if (world.menus.nameCell + 10 < 30) {
                world.menus.nameCell += 10;
                world.screen.inputLatch = true;
            }
        } else if (c.up) {
            if (world.menus.nameCell - 10 >= 0) {
                world.menus.nameCell -= 10;
                world.screen.inputLatch = true;
            }
        }
    }
    if (c.select && !world.screen.inputLatch) {
        world.screen.inputLatch = true;
        press_cell(world);
    }
    if (!c.up && !c.down && !c.select && !c.left && !c.right && !c.start && !c.escape)
        world.screen.inputLatch = false;
    return false;
}

void draw_name_entry(const World& world, Picture& screen)
{
    const std::string heading = "Enter your Name";
    draw_text(screen, heading, static_cast<int16_t>(centred_x(heading)), 20, 0, 0, 0);
    if (world.menus.nameForTable) {
        const std::string_view news = "Your game made the table!";
        draw_text(screen, news, static_cast<int16_t>(centred_x(news)), 48, 0, 0, 0);
    }
    const std::string name = printable_name(world.gameRecord.playerName, static_cast<int>(name_bytes()));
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
    if (picture_empty(screen) || world.menus.nameCell < 0 || world.menus.nameCell > 29)
        return;
    const int bx = name_keys[world.menus.nameCell].x + KEYS_X;
    const int by = name_keys[world.menus.nameCell].y + KEYS_Y;
    const uint16_t red = rgb565(255, 0, 0);
    PixelTarget target = pixel_target(screen);
    draw_line(bx, by, bx + 16, by, red, target);
    draw_line(bx, by + 16, bx + 16, by + 16, red, target);
    draw_line(bx, by, bx, by + 16, red, target);
    draw_line(bx + 16, by, bx + 16, by + 16, red, target);
}

int name_entry_cursor_row(const World&)
{
    return -1;
}
