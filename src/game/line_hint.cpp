// The line at the end of each section: where it is, the hint for a new player and the marker.
#include "game/line_hint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/game_modes.h"
#include "core/setting_lines.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "core/world.h"
#include "game/controls.h"
#include "game/key_labels.h"
#include "render/surface.h"

int32_t linePassedOnce = 0;
const char* const LINE_HINT_FILE_NAME = "hints.cfg";
const char* const LINE_HINT_TEXT = "Line ahead: nose down, burn up through it";

namespace {

constexpr int VIEW_ROWS = 120;
constexpr int SECTION_ROWS = 240;
const char* const PASSED_LINE = "line=passed";

int ship_centre_row(const World& world)
{
    return (fixed_int(world.ship.y) + world.ship.height / 2) / 2;
}

// The view row of the next line above the ship; negative while it is above the view.
int line_view_row(const World& world)
{
    // A section's top line shows at view row scroll - 120; once that one is below the ship's
    // centre the next is a whole section further up.
    int y = static_cast<int>(world.terrain.scrollPosition) - VIEW_ROWS;
    if (y > ship_centre_row(world))
        y -= SECTION_ROWS;
    return y;
}

}  // namespace

int32_t line_rows_above_ship(const World& world)
{
    return std::max(0, ship_centre_row(world) - line_view_row(world));
}

bool line_in_sight(const World& world)
{
    const int y = line_view_row(world);
    return y >= 0 && y < ship_centre_row(world);
}

void line_hint_load()
{
    linePassedOnce = 0;
    std::string text;
    if (read_file_whole(LINE_HINT_FILE_NAME, text, SETTING_FILE_LIMIT) != 0)
        return;
    for (const std::string& raw : lines_of(text))
        if (trimmed(raw) == PASSED_LINE)
            linePassedOnce = 1;
}

bool line_hint_save()
{
    const std::string text = std::string("# Cliffhop: what the game no longer needs to tell you\n") + PASSED_LINE + "\n";
    return write_file_safely(LINE_HINT_FILE_NAME, text.data(), text.size()) == 0;
}

void line_hint_step(World& world)
{
    if (linePassedOnce != 0 || world.gameRecord.playMode != PLAY_MODE_RECORD || world.gameRecord.level < 2)
        return;
    if (world.screen.screenState != SCREEN_PLAYING && world.screen.screenState != SCREEN_SHIP_LOST)
        return;
    linePassedOnce = 1;
    line_hint_save();
}

bool line_hint_shown(const World& world)
{
    return linePassedOnce == 0 && world.gameRecord.playMode == PLAY_MODE_RECORD && world.screen.screenState == SCREEN_PLAYING &&
           line_in_sight(world);
}

namespace {

// Below the ship, where the way ahead and the line stay in view.
void draw_under_ship(const World& world, Picture& screen, std::string_view text)
{
    const int y = std::min(2 * ship_centre_row(world) + 28, screen_height - 15 - 40);
    const Rgb c = text_colour();
    draw_outlined_text(screen, text, static_cast<int16_t>(centred_x(text)), static_cast<int16_t>(y), c.r, c.g, c.b);
}

// Rows of climb after a level's bonus through which the captions say the line is passed.
constexpr int THROUGH_ROWS = 40;
constexpr int BONUS_ROW = 180;
// Closer than this (canvas rows) the line is for burning, not for watching.
constexpr int NEAR_ROWS = 16;

}  // namespace

void draw_line_hint(const World& world, Picture& screen)
{
    if (line_hint_shown(world))
        draw_under_ship(world, screen, LINE_HINT_TEXT);
}

namespace {

// The stage the frame shows at the line ahead, from the ship's place and heading.
int32_t caption_seen(const World& world)
{
    if (!line_in_sight(world))
        return CAPTION_NONE;
    // Nose down: the heading within an eighth of a turn of straight down, with the engine on.
    const int off = ((world.ship.angle - 256 + 512) & 1023) - 512;
    if (off >= -128 && off <= 128 && (world.counters.inputByte & INPUT_THRUST) != 0)
        return CAPTION_BURN;
    if (line_rows_above_ship(world) > NEAR_ROWS)
        return CAPTION_LINE_IN_VIEW;
    return CAPTION_TURN_DOWN;
}

bool just_through(const World& world)
{
    return world.terrain.scrollPosition >= BONUS_ROW && world.terrain.scrollPosition < BONUS_ROW + THROUGH_ROWS;
}

}  // namespace

void demo_caption_step(World& world)
{
    if (world.screen.screenState != SCREEN_PLAYING)
        return;
    ReplayState& r = world.replay;
    if (r.captionLevel == 0)
        r.captionLevel = world.gameRecord.level;
    if (world.gameRecord.level > r.captionLevel) {
        // The bonus of a line passed: "Through!", then the next line starts from nothing.
        r.captionLevel = world.gameRecord.level;
        r.captionStage = CAPTION_THROUGH;
    }
    if (r.captionStage == CAPTION_THROUGH) {
        if (!just_through(world))
            r.captionStage = CAPTION_NONE;
        return;
    }
    // Never back: a ship that lifts its nose again, or drops back, keeps the caption it was given.
    r.captionStage = std::max(r.captionStage, caption_seen(world));
}

std::string demo_caption(const World& world)
{
    if (world.screen.screenState != SCREEN_PLAYING)
        return "";
    const int32_t stage = world.replay.captionStage;
    if (stage == CAPTION_THROUGH)
        return "Through! Level " + std::to_string(world.gameRecord.level);
    // The line's captions while it is there to be seen.
    if (stage == CAPTION_NONE || !line_in_sight(world))
        return "";
    if (stage == CAPTION_LINE_IN_VIEW)
        return "The line comes into view";
    char line[96];
    const int room = screen_width - 8;
    if (stage == CAPTION_TURN_DOWN) {
        fit_key_line(line, sizeof line, room, [](char* o, size_t n, bool s) {
            const KeyLabels k = key_labels(s);
            std::snprintf(o, n, "Turn the nose down (%s/%s)", k[ACTION_TURN_LEFT], k[ACTION_TURN_RIGHT]);
        });
    } else if (world.gameRecord.gameMode == GAME_MODE_ADRENALINE) {
        // The engine never stops in this mode: nothing to hold.
        return "Nose down: burn up through it";
    } else {
        fit_key_line(line, sizeof line, room, [](char* o, size_t n, bool s) {
            std::snprintf(o, n, "Hold %s: burn up through it", key_labels(s)[ACTION_THRUST]);
        });
    }
    return line;
}

void draw_demo_captions(const World& world, Picture& screen)
{
    if (world.gameRecord.playMode != PLAY_MODE_PLAYBACK || !world.replay.demo)
        return;
    const std::string caption = demo_caption(world);
    if (!caption.empty())
        draw_under_ship(world, screen, caption);
}

void draw_line_marker(const World& world, Picture& screen)
{
    // A gauge at the right edge, from the top of the playfield down to the ship's row: the marker
    // slides down it as the line nears, one section's climb from top to bottom, and meets the
    // ship's row when the line does.
    const int bottom = std::clamp(2 * ship_centre_row(world), 8, screen_height - 16);
    const int d = std::min<int>(line_rows_above_ship(world), SECTION_ROWS);
    const int marker = bottom - bottom * d / SECTION_ROWS;
    const uint16_t ink = rgb565(255, 255, 255);
    const uint16_t edge = rgb565(0, 0, 0);
    // The track: a light line edged in black, so that it shows on any backdrop.
    const int x = screen_width - 3;
    const Rect track_edge = {x - 1, 0, 3, bottom + 1};
    fill_rect(screen, &track_edge, edge);
    const Rect track = {x, 0, 1, bottom};
    fill_rect(screen, &track, ink);
    // The marker: an arrow pointing left from the track at the marker's row.
    constexpr int HALF = 5;
    for (int row = -HALF - 1; row <= HALF + 1; row++) {
        const int y = marker + row;
        if (y < 0 || y >= screen_height)
            continue;
        const int reach = HALF + 1 - std::abs(row);
        const Rect outline = {x - 2 - reach, y, reach + 3, 1};
        fill_rect(screen, &outline, edge);
        if (std::abs(row) <= HALF) {
            const Rect inner = {x - 1 - reach + 1, y, reach + 1, 1};
            fill_rect(screen, &inner, ink);
        }
    }
}
