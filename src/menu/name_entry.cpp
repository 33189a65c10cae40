// The on-screen keyboard on which the player types a name.
#include "menu/name_entry.h"

#include <cstring>
#include <string>

#include "audio/audio.h"
#include "core/world.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "render/shapes.h"
#include "render/surface.h"
#include "replay/high_scores.h"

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

void leave_to(int32_t page)
{
    screenState = page;
    menuPage = page;
    menuCursor = 0;
    inputLatch = 1;
    play_sound(5);
}

void press_cell()
{
    char* name = gameRecord.playerName;
    if (nameCell >= 0 && nameCell < CELL_DELETE) {
        // The write position, not the stored name, decides: typing after entering the page
        // replaces the old name whatever its length.
        if (nameLength >= 0 && nameLength < NAME_LENGTH_MAX) {
            name[nameLength] = static_cast<char>(name_keys[nameCell].character);
            nameLength++;
            // Clear the rest, so the old name leaves nothing behind in the replay headers.
            std::memset(name + nameLength, 0, sizeof gameRecord.playerName - static_cast<size_t>(nameLength));
        }
    } else if (nameCell == CELL_DELETE) {
        if (nameLength > 0 && nameLength <= NAME_LENGTH_MAX) {
            name[nameLength] = '\0';
            name[nameLength - 1] = '\0';
            nameLength--;
        }
    } else if (nameCell == CELL_DONE) {
        leave_to(SCREEN_OPTIONS);
    }
}

}  // namespace

void enter_name_entry()
{
    nameCell = 0;
    nameLength = 0;
    menuCursor = 0;
    screenState = SCREEN_NAME_ENTRY;
    menuPage = SCREEN_NAME_ENTRY;
}

void name_entry_step()
{
    const ControlState& c = controls;
    if (c.start && inputLatch == 0) {
        leave_to(SCREEN_MAIN_MENU);
        return;
    }
    // Escape goes back where the page came from, as the done key does.
    if (c.escape && inputLatch == 0) {
        leave_to(SCREEN_OPTIONS);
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
    draw_text(screen, printable_name(gameRecord.playerName, static_cast<int>(sizeof gameRecord.playerName)), 120, 76, 0,
              0, 0);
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
