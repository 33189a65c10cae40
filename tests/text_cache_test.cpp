// Tests of the kept texts: drawn from the cache or put together from digits, exactly as rendered.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "core/tables.h"
#include "platform/text.h"
#include "render/surface.h"
#include "render/text_cache.h"

namespace {

// The 320x240 screen and the game's font, in a temp dir linked to the game data.
class TextCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>(true);
        set_world_constants();
        create_screen();
        open_game_font();
        ASSERT_TRUE(font_open());
        expected = make_picture(320, 240);
    }
    void TearDown() override
    {
        free_surfaces();
        close_game_font();
        work.reset();
    }

    // Something under the text on both screens, so every blended pixel shows.
    void paint_both()
    {
        for (Picture* s : {&screen, &expected})
            for (int y = 0; y < 240; y++)
                for (int x = 0; x < 320; x++)
                    picture_row(*s, y)[x] = static_cast<uint16_t>(x * 613 + y * 71);
    }
    // The text as the game drew it before anything was kept: rendered whole and laid over.
    void draw_expected(const std::string& text, int x, int y, Rgb c)
    {
        const Picture rendered = render_text(text, c.r, c.g, c.b);
        ASSERT_FALSE(picture_empty(rendered));
        draw_covered(rendered, expected, x, y);
    }
    int differing_pixels()
    {
        int n = 0;
        for (int y = 0; y < 240; y++)
            n += std::memcmp(picture_row(screen, y), picture_row(expected, y), 640) != 0;
        return n;
    }

    std::unique_ptr<TempWorkDir> work;
    Picture expected;
};

}  // namespace

TEST_F(TextCache, NumbersPutTogetherFromDigitsAreTheWholeRenderingPixelForPixel)
{
    struct Case {
        const char* digits;
        int x, y;
    };
    // The HUD's fields, longer numbers than it ever shows, and numbers cut by the screen's edges.
    const Case cases[] = {
        {"001", 18, 226},     {"00000", 80, 226}, {"99", 164, 226},    {"3", 216, 226},
        {"000000", 270, 226}, {"1234567890", 5, 100}, {"8808", 300, 10}, {"4711", 40, 232},
        {"0123456789", -30, 50},
    };
    const Rgb black = {0, 0, 0}, yellow = {255, 230, 40};
    for (Rgb colour : {black, yellow}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.digits);
            paint_both();
            draw_text(screen, c.digits, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), colour.r, colour.g,
                      colour.b);
            draw_expected(c.digits, c.x, c.y, colour);
            EXPECT_EQ(differing_pixels(), 0);
        }
    }
    // Digits are never kept as whole texts: a number that changes every frame adds nothing.
    EXPECT_EQ(text_cache_size(), 0);
}

TEST_F(TextCache, TextsAreRenderedOnceKeptByTextAndColourAndDrawnTheSame)
{
    const Rgb black = {0, 0, 0}, white = {255, 255, 255};
    for (int round = 0; round < 2; round++) {
        paint_both();
        draw_text(screen, "Game Paused", 120, 20, 0, 0, 0);
        draw_text(screen, "Game Paused", 20, 120, 255, 255, 255);
        draw_text(screen, "-12", 200, 200, 0, 0, 0);   // not all digits: kept whole
        draw_expected("Game Paused", 120, 20, black);
        draw_expected("Game Paused", 20, 120, white);
        draw_expected("-12", 200, 200, black);
        EXPECT_EQ(differing_pixels(), 0) << "round " << round;
        EXPECT_EQ(text_cache_size(), 3) << "round " << round;
    }
    EXPECT_NE(text_cache_find("Game Paused", white, TEXT_PLAIN), nullptr);
    EXPECT_EQ(text_cache_find("Game Paused", Rgb{255, 0, 0}, TEXT_PLAIN), nullptr);
}

TEST_F(TextCache, TheCacheStaysWithinItsBoundDroppingTheLeastRecentlyUsed)
{
    draw_text(screen, "kept all along", 0, 0, 0, 0, 0);
    for (int i = 0; i < TEXT_CACHE_ENTRIES + 40; i++) {
        draw_text(screen, "line " + std::to_string(i), 0, 20, 0, 0, 0);
        draw_text(screen, "kept all along", 0, 0, 0, 0, 0);   // used every time: never the oldest
    }
    EXPECT_EQ(text_cache_size(), TEXT_CACHE_ENTRIES);
    const Rgb black = {0, 0, 0};
    EXPECT_NE(text_cache_find("kept all along", black, TEXT_PLAIN), nullptr);
    EXPECT_NE(text_cache_find("line " + std::to_string(TEXT_CACHE_ENTRIES + 39), black, TEXT_PLAIN), nullptr);
    EXPECT_EQ(text_cache_find("line 0", black, TEXT_PLAIN), nullptr);
    text_cache_clear();
    EXPECT_EQ(text_cache_size(), 0);
}

TEST_F(TextCache, ATextTooLongToKeepIsStillDrawnExactly)
{
    const std::string text(TEXT_CACHE_LONGEST + 10, 'W');
    paint_both();
    draw_text(screen, text, 3, 30, 0, 0, 0);
    draw_expected(text, 3, 30, Rgb{0, 0, 0});
    EXPECT_EQ(differing_pixels(), 0);
    EXPECT_EQ(text_cache_size(), 0);
}

TEST_F(TextCache, OutlinedTextsAreKeptApartFromPlainOnesAndDrawnTheSameEachTime)
{
    // The first drawing renders and rings the text; the later ones blit what was kept.
    std::vector<uint16_t> firstTime;
    for (int round = 0; round < 3; round++) {
        paint_both();
        draw_outlined_text(screen, "GAME OVER", 120, 110, 0, 0, 0);
        std::vector<uint16_t> shown;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                shown.push_back(picture_row(screen, y)[x]);
        if (round == 0)
            firstTime = shown;
        EXPECT_TRUE(shown == firstTime) << "round " << round;
    }
    EXPECT_EQ(text_cache_size(), 1);
    paint_both();
    draw_text(screen, "GAME OVER", 120, 110, 0, 0, 0);
    draw_expected("GAME OVER", 120, 110, Rgb{0, 0, 0});
    EXPECT_EQ(differing_pixels(), 0) << "the plain text is not the outlined one";
    EXPECT_EQ(text_cache_size(), 2);
}
