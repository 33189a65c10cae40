// The high-score tables: the five places of each mode and skill, and their games to watch.
#include "menu/high_scores_page.h"

#include <algorithm>
#include <cstdio>

#include "core/game_modes.h"
#include "core/screen_state.h"
#include "game/key_labels.h"
#include "menu/menu_common.h"
#include "render/surface.h"
#include "replay/high_scores.h"

namespace {

const char* const HEADINGS[3] = {"Score", "Height", "Name"};
constexpr int TITLE_Y = 12;
constexpr int HEADING_Y = 31;
constexpr int COLUMN_X[3] = {100, 150, 250};
constexpr int BACK_Y = 132;
constexpr int FOOTER_Y = 160;
// Rows 0..4 are the places, BACK_ROW is "Back"; the blank line between them is skipped.
constexpr int32_t LAST_PLACE_ROW = 4;
constexpr int32_t BACK_ROW = 6;
// The main menu's item a watched place comes back to.
constexpr int32_t HIGH_SCORES_ITEM = 3;

}  // namespace

bool high_scores_step(World& world, const FrameInput&)
{
    const ControlState& c = world.counters.controls;
    int32_t& cursor = world.screen.menuCursor;
    if (world.menus.tableSettleFrames > 0) {
        world.menus.tableSettleFrames--;
        world.screen.inputLatch = true;
        return false;
    }
    if (c.select && !world.screen.inputLatch) {
        if (cursor >= 0 && cursor <= LAST_PLACE_ROW) {
            const std::string path =
                std::string(HIGH_SCORE_DIR) + "/" + high_score_file_name(world.menus.scoreTableIndex, cursor + 1);
            // The entry a game just made, watched, still leads back to the next game.
            const int32_t item = world.menus.tableAfterGame ? 0 : HIGH_SCORES_ITEM;
            if (menu_start_chosen_replay(world, path, "No game in that place yet", item))
                return true;
        } else {
            menu_go_to_page(world, SCREEN_MAIN_MENU);
        }
    }
    menu_escape_back(world);
    if (!world.screen.inputLatch && (c.left || c.right)) {
        if (c.left && world.menus.scoreTableIndex > 0)
            world.menus.scoreTableIndex--;
        else if (!c.left && world.menus.scoreTableIndex < TABLE_COUNT - 1)
            world.menus.scoreTableIndex++;
        high_scores_load(world);
        world.screen.inputLatch = true;
    }
    if (!world.screen.inputLatch && (c.up || c.down)) {
        if (c.up)
            cursor = cursor == 0 ? BACK_ROW : cursor == BACK_ROW ? LAST_PLACE_ROW : cursor - 1;
        else
            cursor = cursor == BACK_ROW ? 0 : cursor >= LAST_PLACE_ROW ? BACK_ROW : cursor + 1;
        world.screen.inputLatch = true;
        menu_move_sparkle(world);
        world_sound(world, SOUND_MENU_MOVE);
    }
    if (c.start && !world.screen.inputLatch)
        menu_go_to_page(world, SCREEN_MAIN_MENU);
    menu_release_latch(world, true, true);
    return false;
}

void draw_high_scores(const World& world, Picture& screen)
{
    const int32_t index = world.menus.scoreTableIndex;
    const int32_t table = index >= 0 && index < TABLE_COUNT ? index : 0;
    // The title moves up a little to make room for the column headings above the first row.
    char heading[48];
    std::snprintf(heading, sizeof heading, "%s %s High Scores", game_mode_info(table_mode(table))->name,
                  SKILL_NAMES[table_skill(table)]);
    menu_title(screen, heading, TITLE_Y);
    for (int i = 0; i < 3; i++)
        menu_text(screen, HEADINGS[i], COLUMN_X[i], HEADING_Y);
    for (int i = 0; i < 5; i++) {
        const HighScoreEntry& e = world.menus.highScores[static_cast<size_t>(i)];
        const int y = MENU_ITEM_Y + MENU_LINE_STEP * i;
        // Numbers longer than five digits push the next column right instead of running into it.
        char number[16];
        int w = 0, h = 0;
        std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(e.score));
        menu_text(screen, number, COLUMN_X[0], y);
        text_size(number, &w, &h);
        const int x = std::max(COLUMN_X[1], COLUMN_X[0] + w + 6);
        std::snprintf(number, sizeof number, "%05d", static_cast<int>(e.height));
        menu_text(screen, number, x, y);
        text_size(number, &w, &h);
        menu_value_at(screen, printable_name(e.name, static_cast<int>(sizeof e.name)), COLUMN_X[2], i,
                      std::max(205, x + w + 6));
    }
    menu_text(screen, "Back", MENU_ITEM_X, BACK_Y);
    // The other tables are a turn key away, named as the player has them.
    char footer[64];
    fit_key_line(footer, sizeof footer, screen_width - MENU_ITEM_X, [](char* o, size_t n, bool s) {
        const KeyLabels k = key_labels(s);
        std::snprintf(o, n, "%s/%s for more", k[ACTION_TURN_LEFT], k[ACTION_TURN_RIGHT]);
    });
    menu_text(screen, world.menus.noticeFrames > 0 ? world.menus.notice.c_str() : footer, MENU_ITEM_X, FOOTER_Y);
    draw_menu_cursor_on_row(world, screen, world.screen.menuCursor);
}

int high_scores_cursor_row(const World& world)
{
    return world.screen.menuCursor;
}
