// Tests of the HUD bar's numbers and the game-over and replay overlays.
#include <string>

#include "fixture.h"
#include "core/game_record.h"
#include "game/watch_keys.h"
#include "menu/pause_menu.h"
#include "platform/text.h"
#include "render/hud.h"
#include "render/surface.h"
#include "shell/main_loop.h"

namespace {

uint16_t& px(Picture& s, int x, int y)
{
    return picture_row(s, y)[x];
}

// The box holding every pixel that differs from the fill colour; empty (left > right) if none.
struct Box {
    int left = 320, top = 240, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

Box changed_box(uint16_t fill, int y_from = 0, int y_to = 240)
{
    Box b;
    for (int y = y_from; y < y_to; y++)
        for (int x = 0; x < 320; x++)
            if (px(screen, x, y) != fill) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

void set_counters(int32_t level, int32_t height, int32_t time, int32_t lives, int32_t score)
{
    world.gameRecord.level = level;
    world.gameRecord.height = height;
    world.gameRecord.timeLeft = time;
    world.gameRecord.lives = lives;
    world.gameRecord.score = score;
}

} // namespace

TEST(HudText, FieldsShowTheirMinimumWidthsWithLeadingZeros)
{
    struct Case {
        int32_t level, height, time, lives, score;
        const char* texts[5];
    };
    const Case cases[] = {
        {1, 0, 99, 3, 0, {"001", "00000", "99", "3", "000000"}},
        {12, 345, 7, 0, 98765, {"012", "00345", "07", "0", "098765"}},
        {1234, 123456, 100, 10, 1234567, {"1234", "123456", "100", "10", "1234567"}},
    };
    for (const Case& c : cases) {
        set_counters(c.level, c.height, c.time, c.lives, c.score);
        auto fields = hud_fields(world);
        const int16_t xs[5] = {18, 80, 164, 216, 270};
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(fields[i].text, c.texts[i]) << "field " << i;
            EXPECT_EQ(fields[i].x, xs[i]);
        }
    }
}

TEST(HudText, ReplayLabelNamesModeAndSkill)
{
    const struct {
        int32_t mode, skill;
        const char* label;
    } cases[] = {
        {GAME_MODE_CLASSIC, SKILL_EASY, "Classic Easy"},
        {GAME_MODE_ARCADE, SKILL_HARD, "Arcade Hard"},
        {GAME_MODE_ADRENALINE, SKILL_HARD, "Adrenaline Hard"},
        {GAME_MODE_ADRENALINE, SKILL_EASY, "Adrenaline Easy"},
    };
    for (const auto& c : cases) {
        world.gameRecord.gameMode = c.mode;
        world.gameRecord.skill = c.skill;
        EXPECT_EQ(replay_mode_label(world), c.label);
    }
    EXPECT_STREQ(GAME_OVER_TEXT, "GAME OVER");
}

// The real start-up with the game's own font.
using HudDrawing = GameTest;

TEST_F(HudDrawing, ReplayOverlayDrawsItsTwoLinesAtTheTopAndAboveTheBar)
{
    ASSERT_TRUE(font_open());
    world.gameRecord.gameMode = GAME_MODE_ADRENALINE;
    world.gameRecord.skill = SKILL_EASY;   // "Easy" has the label's lowest pixels: the descender of y
    // A dark ground, so the outline shows and counts as drawn.
    const uint16_t ground = 0x0008;
    fill_rect(screen, nullptr, ground);
    char notice_text[96];
    replay_leave_notice(notice_text, sizeof notice_text, 318);
    draw_replay_overlay(world, screen, notice_text);

    int notice_w = 0, notice_h = 0, label_w = 0, label_h = 0;
    text_size(notice_text, &notice_w, &notice_h);
    text_size("Adrenaline Easy", &label_w, &label_h);
    const int bar_top = 240 - 15;
    Box notice = changed_box(ground, 0, notice_h + 1);
    Box label = changed_box(ground, replay_label_y() - 1, bar_top);
    ASSERT_FALSE(notice.empty());
    ASSERT_FALSE(label.empty());
    // Both start at the left edge with their outline whole: no ink in the first drawn column.
    for (const Box& b : {notice, label}) {
        EXPECT_LE(b.left, 1);
        for (int y = b.top; y <= b.bottom; y++)
            EXPECT_NE(px(screen, b.left, y), 0) << y;
    }
    EXPECT_GT(notice.right, notice_w * 3 / 4);
    EXPECT_LE(notice.right, notice_w + 2);
    EXPECT_GT(label.right, label_w * 3 / 4);
    // The label's descender and its outline end on the row above the bar, not on the HUD numbers.
    EXPECT_EQ(label.bottom, bar_top - 1);
    EXPECT_TRUE(changed_box(ground, notice.bottom + 1, label.top).empty());
    EXPECT_TRUE(changed_box(ground, bar_top, 240).empty());
}

// Over a picture as dark as the black ink, only the outline makes these texts readable.
TEST_F(HudDrawing, TextsOverThePlayfieldShowOnAGroundAsDarkAsTheirInk)
{
    ASSERT_TRUE(font_open());
    world.gameRecord.gameMode = GAME_MODE_CLASSIC;
    world.gameRecord.skill = SKILL_EASY;
    const struct {
        const char* what;
        void (*draw)(const World&, Picture&);
    } cases[] = {{"game over", [](const World&, Picture& p) { draw_game_over(p); }},
                 {"replay overlay", [](const World& w, Picture& p) { draw_replay_overlay(w, p, "Replay - space"); }},
                 {"pause menu", draw_pause_menu}};
    for (const auto& c : cases) {
        fill_rect(screen, nullptr, 0);
        c.draw(world, screen);
        int light = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                light += px(screen, x, y) == 0xFFFF;
        EXPECT_GT(light, 40) << c.what;
    }
}

TEST_F(HudDrawing, GameOverIsCentredOnTheScreen)
{
    fill_rect(screen, nullptr, 0xFFFF);
    draw_game_over(screen);
    int w = 0, h = 0;
    text_size(GAME_OVER_TEXT, &w, &h);
    ASSERT_GT(w, 0);
    Box b = changed_box(0xFFFF);
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.left, 160 - w / 2);
    EXPECT_LT(b.right, 160 - w / 2 + w);
    EXPECT_GE(b.top, 120 - h / 2);
    EXPECT_LT(b.bottom, 120 - h / 2 + h);
    EXPECT_NEAR((b.left + b.right) / 2.0, 160.0, 4.0);
}

// Ink rows and columns of a text as the game's font renders it: what lands on the screen.
Box ink_of(const std::string& text)
{
    Box b;
    const Picture s = render_text(text, 0, 0, 0);
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            if (s.coverage[static_cast<size_t>(y) * s.pitch + x] == 0)
                continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

TEST_F(HudDrawing, EveryFieldStaysWithinItsPanelAtItsWidestValues)
{
    ASSERT_TRUE(font_open());
    // The bar's panels behind the numbers (first and last screen column) and their rows, 3..13 of
    // the bar: the numbers must sit on them, and so wholly on the screen.
    const int panels[5][2] = {{16, 49}, {78, 129}, {162, 185}, {214, 229}, {268, 318}};
    const int panel_top = 240 - 15 + 3, panel_bottom = 240 - 15 + 13;
    struct Case {
        int32_t level, height, time, lives, score;
    };
    const Case cases[] = {{999, 999999, 99, 9, 999999}, {888, 888888, 88, 8, 888888}, {1, 0, 99, 3, 0}};
    for (const Case& c : cases) {
        set_counters(c.level, c.height, c.time, c.lives, c.score);
        auto fields = hud_fields(world);
        for (int i = 0; i < 5; i++) {
            Box ink = ink_of(fields[i].text);
            ASSERT_FALSE(ink.empty()) << fields[i].text;
            SCOPED_TRACE(fields[i].text);
            EXPECT_GE(hud_text_y() + ink.top, panel_top);
            EXPECT_LE(hud_text_y() + ink.bottom, panel_bottom);
            EXPECT_GE(fields[i].x + ink.left, panels[i][0]);
            EXPECT_LE(fields[i].x + ink.right, panels[i][1]);
        }
    }
}

TEST_F(HudDrawing, HudBlendsTheBarAndWritesTheFieldsOnTheBottomRows)
{
    // Our own bar, so the test does not depend on the picture: white with a see-through column.
    bottom_bar = make_picture(320, 22);
    fill_rect(bottom_bar, nullptr, 0xFFFF);
    const Rect hole = {300, 0, 1, 22};
    fill_rect(bottom_bar, &hole, 12);

    set_counters(1, 0, 99, 3, 0);
    const uint16_t ground = 0x0000;
    fill_rect(screen, nullptr, ground);
    draw_hud(world, screen);
    // Above the bar nothing changes; the bar's key column lets the playfield through.
    EXPECT_TRUE(changed_box(ground, 0, 225).empty());
    for (int y = 225; y < 240; y++)
        EXPECT_EQ(px(screen, 300, y), ground) << y;
    EXPECT_EQ(px(screen, 5, 225), 0x7BEF);

    // Black text on the grey bar: each field starts at its own column, from row 226 down.
    int first_dark_row = 240;
    bool dark_near[5] = {};
    const int xs[5] = {18, 80, 164, 216, 270};
    for (int y = 225; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (px(screen, x, y) == 0 && x != 300) {
                first_dark_row = std::min(first_dark_row, y);
                for (int i = 0; i < 5; i++)
                    if (x >= xs[i] && x < xs[i] + 12)
                        dark_near[i] = true;
            }
    EXPECT_GE(first_dark_row, 228);
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(dark_near[i]) << "field " << i;
}
