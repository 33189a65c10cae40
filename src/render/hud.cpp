// The HUD bar and the overlays drawn over the playfield.
#include "render/hud.h"

#include <cstdio>

#include "core/files.h"
#include "core/game_modes.h"
#include "core/world.h"
#include "render/surface.h"

const char* const GAME_OVER_TEXT = "GAME OVER";
const char* const SAVE_PROBLEM_TEXT = "Could not save: ";

namespace {

std::string format_number(const char* format, int32_t value)
{
    char text[50] = {};
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

void draw_in_text_colour(Picture& screen, std::string_view text, int x, int y)
{
    const Rgb c = text_colour();
    draw_text(screen, text, static_cast<int16_t>(x), static_cast<int16_t>(y), c.r, c.g, c.b);
}

// Over the playfield the picture behind can be as dark as the ink: the outline keeps it readable.
void draw_over_playfield(Picture& screen, std::string_view text, int x, int y)
{
    const Rgb c = text_colour();
    draw_outlined_text(screen, text, static_cast<int16_t>(x), static_cast<int16_t>(y), c.r, c.g, c.b);
}

} // namespace

int hud_text_y()
{
    // The font's digits are inked on rows 4..14 of their 18-row box; this puts them on the bar's
    // panels (rows 3..13 of the 15 that show), beside the icons, with nothing below the screen.
    return screen_height - 16;
}

int replay_label_y()
{
    // The font inks rows 4..16 of its 18-row box; the outline of the lowest descender then lands
    // on the row just above the bar.
    return screen_height - 15 - 18;
}

std::array<HudField, 5> hud_fields(const World& world)
{
    // Minimum widths with leading zeros: a longer number simply grows to the right.
    return {{
        {18, format_number("%03d", world.gameRecord.level)},
        {80, format_number("%05d", world.gameRecord.height)},
        {164, format_number("%02d", world.gameRecord.timeLeft)},
        {216, format_number("%d", world.gameRecord.lives)},
        {270, format_number("%06d", world.gameRecord.score)},
    }};
}

std::string replay_mode_label(const World& world)
{
    std::string label;
    if (const GameModeInfo* mode = game_mode_info(world.gameRecord.gameMode))
        label = std::string(mode->name) + " ";
    if (world.gameRecord.skill == SKILL_EASY || world.gameRecord.skill == SKILL_HARD)
        label += SKILL_NAMES[world.gameRecord.skill];
    return label;
}

void draw_hud(const World& world, Picture& screen)
{
    // Only the top 15 rows of the bar fit under the screen's bottom edge; its key-12 pixels
    // leave the playfield showing through.
    const Rect bar = {0, 0, screen_width, 22};
    blend_picture(bottom_bar, 0, screen_height - 15, screen, screen_width, screen_height, 12, bar, 320, 128);
    for (const HudField& field : hud_fields(world))
        draw_in_text_colour(screen, field.text, field.x, hud_text_y());
}

void draw_game_over(Picture& screen)
{
    int w = 0, h = 0;
    text_size(GAME_OVER_TEXT, &w, &h);
    draw_over_playfield(screen, GAME_OVER_TEXT, screen_width / 2 - w / 2, screen_height / 2 - h / 2);
    // A game that could not be kept says so where the player is looking, not only on a terminal.
    if (!saveProblem.empty()) {
        const std::string text = SAVE_PROBLEM_TEXT + saveProblem;
        int tw = 0, th = 0;
        text_size(text, &tw, &th);
        draw_over_playfield(screen, text, screen_width / 2 - tw / 2, screen_height / 2 + h);
    }
}

int32_t replayShownAsVideo = 0;

void draw_replay_overlay(const World& world, Picture& screen, std::string_view notice)
{
    if (replayShownAsVideo != 0) {
        // A video has no viewer to instruct: the mode shows as a card over its first seconds,
        // high above the ship's row.
        if (world.replay.framesPlayed < TITLE_CARD_FRAMES) {
            const std::string label = replay_mode_label(world);
            draw_over_playfield(screen, label, centred_x(label), TITLE_CARD_Y);
        }
        return;
    }
    // One column in from the edge so the outline is whole; the label sits wholly above the bar,
    // its descenders and outline clear of the HUD numbers.
    draw_over_playfield(screen, notice, 1, 0);
    draw_over_playfield(screen, replay_mode_label(world), 1, replay_label_y());
}
