// The options page: skill, volumes, the recording slot, the name and the ghost.
#include "menu/options_page.h"

#include <string>

#include "audio/audio.h"
#include "core/game_modes.h"
#include "core/screen_state.h"
#include "menu/menu_common.h"
#include "menu/name_entry.h"
#include "replay/high_scores.h"

// Changed only by Left or Right on the Ghost item (Left gives 0, Right gives 1), and the page
// shows On only for 1.
int32_t ghostOption = 0;

namespace {

// Drawn one per row in this order, so each index below is both a cursor value and the row of its
// item; index 4 is OPTION_NAME from the header.
const char* const ITEMS[] = {"Skill Level", "SFX Vol", "Music", "Record Game:", "Change Name:", "Ghost", "Back"};
constexpr int32_t OPTION_SKILL = 0;
constexpr int32_t OPTION_SFX = 1;
constexpr int32_t OPTION_MUSIC = 2;
constexpr int32_t OPTION_SLOT = 3;
constexpr int32_t OPTION_GHOST = 5;
constexpr int32_t OPTION_BACK = 6;
static_assert(count_of(ITEMS) == OPTION_BACK + 1, "an item for every option");
// A long name is pulled left, but no further than this.
constexpr int NAME_MIN_X = 208;

// A volume steps by one within 0..128.
void step_volume(int16_t& volume, bool left)
{
    // At an end the step does nothing: 128 with Right stays 128, and 0 with Left stays 0.
    if (left && volume > 0)
        volume--;
    else if (!left && volume < 128)
        volume++;
    // The clamps also pull in a volume that was out of range before the call: 200 becomes 128
    // whichever side is held.
    if (volume < 0)
        volume = 0;
    if (volume > 128)
        volume = 128;
}

// Left/Right on the options page; skill follows a held control every frame, a volume steps once a
// press and then a few times a second.
void options_sides(World& world)
{
    const ControlState& c = world.counters.controls;
    GameRecord& g = world.gameRecord;
    const bool on_volume = world.screen.menuCursor == OPTION_SFX || world.screen.menuCursor == OPTION_MUSIC;
    // Taken before the early return, so the held counter is fed on every frame, including frames
    // with nothing held. It counts as held only on a volume item with exactly one of Left and
    // Right down.
    const bool volume_step = step_when_held(world.counters.volumeKeyFrames, on_volume && c.left != c.right);
    if (!c.left && !c.right)
        return;
    switch (world.screen.menuCursor) {
    case OPTION_SKILL:
        // Set again on every frame rather than stepped; Left wins when both are held.
        g.skill = c.left ? SKILL_EASY : SKILL_HARD;
        break;
    case OPTION_SFX:
        if (volume_step) {
            step_volume(g.sfxVolume, c.left);
            volumes_changed(world);
        }
        break;
    case OPTION_MUSIC:
        if (volume_step) {
            step_volume(g.musicVolume, c.left);
            volumes_changed(world);
        }
        break;
    case OPTION_SLOT:
        // Left counts down every frame it is held, Right once per press.
        if (world.screen.inputLatch)
            break;
        if (c.left) {
            if (g.recordSlot > 0)
                g.recordSlot--;
        } else {
            if (g.recordSlot < 9)
                g.recordSlot++;
            world.screen.inputLatch = true;
        }
        // Keeps the slot within 0..9, even if it was out of range beforehand.
        if (g.recordSlot < 0)
            g.recordSlot = 0;
        if (g.recordSlot > 9)
            g.recordSlot = 9;
        break;
    case OPTION_GHOST:
        // Left wins when both are held.
        ghostOption = c.left ? 0 : 1;
        break;
    default:
        break;
    }
}

}  // namespace

bool options_step(World& world, const FrameInput& input)
{
    // Select is handled before Escape and the side controls. Only the name and Back items react to
    // it, so on any other item it does nothing.
    if (world.counters.controls.select && !world.screen.inputLatch) {
        if (world.screen.menuCursor == OPTION_NAME) {
            enter_name_entry(world, input);
            // Latched after the page change so that the Select still held does not also press a
            // cell on the name grid.
            world.screen.inputLatch = true;
            world_sound(world, SOUND_MENU_CHOOSE);
            return false;
        }
        if (world.screen.menuCursor == OPTION_BACK) {
            menu_go_to_page(world, SCREEN_MAIN_MENU);
            return false;
        }
    }
    if (menu_escape_back(world))
        return false;
    options_sides(world);
    // OPTION_BACK is the last index, so the cursor wraps over all seven items.
    menu_move_cursor_wrapping(world, OPTION_BACK);
    menu_release_latch(world, true, false);
    return false;
}

void draw_options(const World& world, Picture& screen)
{
    const GameRecord& g = world.gameRecord;
    menu_title(screen, "Options Menu");
    menu_lines(screen, ITEMS, count_of(ITEMS));
    // Any skill other than easy is shown under the hard name.
    menu_value_at(screen, g.skill == SKILL_EASY ? SKILL_NAMES[SKILL_EASY] : SKILL_NAMES[SKILL_HARD], MENU_VALUE_X,
                  OPTION_SKILL, MENU_VALUE_X);
    menu_value_at(screen, std::to_string(g.sfxVolume), MENU_VALUE_X, OPTION_SFX, MENU_VALUE_X);
    menu_value_at(screen, std::to_string(g.musicVolume), MENU_VALUE_X, OPTION_MUSIC, MENU_VALUE_X);
    menu_value_at(screen, "Slot " + std::to_string(g.recordSlot), MENU_VALUE_X, OPTION_SLOT, MENU_VALUE_X);
    // Only the name passes NAME_MIN_X; every other value keeps MENU_VALUE_X there.
    menu_value_at(screen, printable_name(g.playerName, static_cast<int>(sizeof g.playerName)), MENU_VALUE_X,
                  OPTION_NAME, NAME_MIN_X);
    menu_value_at(screen, ghostOption == 1 ? "On" : "Off", MENU_VALUE_X, OPTION_GHOST, MENU_VALUE_X);
    draw_menu_cursor_on_row(world, screen, world.screen.menuCursor);
}

int options_cursor_row(const World& world)
{
    // The cursor index is the row, because the items are drawn one per row in ITEMS order.
    return world.screen.menuCursor;
}
