// The pages that name keys, laid out from the names in force: whole, or shortened by rule; and a
// replay's controls by the keys in force, with their documented keys while those are free.
#include <algorithm>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_modes.h"
#include "core/screen_state.h"
#include "frame/frame.h"
#include "game/key_bindings.h"
#include "game/key_labels.h"
#include "game/line_hint.h"
#include "game/new_game.h"
#include "game/watch_keys.h"
#include "menu/menu_common.h"
#include "platform/clock.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

class KeyPages : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        skip_to_main_menu();
        release_all_keys();
    }
    void TearDown() override
    {
        drawnTexts = nullptr;
        key_bindings_defaults();
        GameTest::TearDown();
    }
};

int width_of(const std::string& text)
{
    int w = 0, h = 0;
    text_size(text, &w, &h);
    return w;
}

// Gives the actions the keys with the widest names the game knows, the widest first.
void bind_widest_keys()
{
    std::vector<Key> keys;
    for (int k = 1; k < KEY_COUNT; k++)
        if (key_refusal(static_cast<Key>(k)).empty() && key_text(static_cast<Key>(k)) != "unknown key")
            keys.push_back(static_cast<Key>(k));
    std::stable_sort(keys.begin(), keys.end(),
                     [](Key a, Key b) { return width_of(key_text(a)) > width_of(key_text(b)); });
    ASSERT_GE(keys.size(), static_cast<size_t>(ACTION_COUNT));
    // A key taken from another action swaps the two; binding them in order leaves each its own.
    for (int a = 0; a < ACTION_COUNT; a++)
        bind_key(static_cast<Action>(a), keys[static_cast<size_t>(a)]);
    for (int a = 0; a < ACTION_COUNT; a++)
        ASSERT_EQ(keyBindings[static_cast<size_t>(a)].key, keys[static_cast<size_t>(a)]) << a;
}

std::string describe(const DrawnText& t)
{
    return "\"" + t.text + "\" at (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") " +
           std::to_string(t.w) + " x " + std::to_string(t.h);
}

// Every text inside the picture, and none over another on its line.
void expect_fits(const std::vector<DrawnText>& texts, const std::string& page)
{
    SCOPED_TRACE(page);
    ASSERT_FALSE(texts.empty());
    for (const DrawnText& t : texts) {
        EXPECT_GE(t.x, 0) << describe(t);
        EXPECT_LE(t.x + t.w, 320) << describe(t);
        // The font inks rows 4..16 of its 18-row box: the box's last rows may hang below the screen.
        EXPECT_GE(t.y, -4) << describe(t);
        EXPECT_LE(t.y + t.h, 242) << describe(t);
    }
    for (size_t i = 0; i < texts.size(); i++)
        for (size_t j = i + 1; j < texts.size(); j++) {
            const DrawnText& a = texts[i];
            const DrawnText& b = texts[j];
            // Lines a line step apart share a row or two of their boxes; texts on one line do not.
            if (std::abs(a.y - b.y) >= MENU_LINE_STEP / 2)
                continue;
            EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x) << describe(a) << " meets " << describe(b);
        }
}

std::vector<DrawnText> texts_of_page(int32_t page, int32_t sub_page)
{
    world.screen.screenState = world.screen.menuPage = page;
    world.menus.controlsPage = sub_page;
    world.menus.howToPlayPage = sub_page;
    std::vector<DrawnText> texts;
    drawnTexts = &texts;
    render_world(world, screen, nullptr);
    drawnTexts = nullptr;
    return texts;
}

bool any_text_holds(const std::vector<DrawnText>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text.find(part) != std::string::npos; });
}

TEST_F(KeyPages, LongNamesAreShortenedByRule)
{
    const struct {
        Key key;
        const char* shortened;
    } cases[] = {
        {KEY_RCTRL, "r-ctrl"}, {KEY_LSHIFT, "l-shift"}, {KEY_RALT, "r-alt"}, {KEY_ESCAPE, "esc"},
        {KEY_BACKSPACE, "bksp"}, {KEY_DELETE, "del"},   {KEY_X, "x"},        {KEY_LEFT, "left"},
        {KEY_RIGHT, "right"},   {KEY_SPACE, "space"},  {KEY_UNKNOWN, "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_short_text(c.key), c.shortened) << key_text(c.key);
}

TEST_F(KeyPages, EveryPageThatNamesKeysFitsTheWidestNames)
{
    bind_widest_keys();
    const struct {
        const char* name;
        int32_t page, sub;
    } pages[] = {
        {"Controls", SCREEN_CONTROLS, 0},    {"Replay Controls", SCREEN_CONTROLS, 1}, {"How To Play 1", SCREEN_HOW_TO_PLAY, 0},
        {"How To Play 2", SCREEN_HOW_TO_PLAY, 1}, {"How To Play 3", SCREEN_HOW_TO_PLAY, 2}, {"Credits", SCREEN_CREDITS, 0},
        {"High Scores", SCREEN_HIGH_SCORES, 0},
    };
    for (const auto& p : pages)
        expect_fits(texts_of_page(p.page, p.sub), p.name);
    // Scrolled to the foot of the Controls page, and waiting for a new key.
    world.screen.menuCursor = world.menus.controlsTopRow = ACTION_COUNT + 1 - 10;
    world.menus.remapAction = ACTION_MENU_DOWN;
    expect_fits(texts_of_page(SCREEN_CONTROLS, 0), "Controls, scrolled, waiting for a key");
    world.menus.remapAction = -1;
    world.screen.menuCursor = world.menus.controlsTopRow = 0;

    // The replay's top line, over a shipped climb, with its captions as they come.
    world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
    ASSERT_TRUE(start_demo(world, GAME_MODE_ARCADE));
    draw_screen();
    expect_fits(texts_of_page(SCREEN_PLAYING, 0), "a replay");
    bool turn = false, burn = false;
    for (int frame = 0; frame < 4000 && world.screen.screenState == SCREEN_PLAYING && !(turn && burn); frame++) {
        run_frame();
        if (world.screen.screenState != SCREEN_PLAYING)
            break;
        const int32_t stage = world.replay.captionStage;
        if (demo_caption(world).empty() || (stage != CAPTION_TURN_DOWN && stage != CAPTION_BURN))
            continue;
        std::vector<DrawnText> texts;
        drawnTexts = &texts;
        render_world(world, screen, nullptr);
        drawnTexts = nullptr;
        expect_fits(texts, "a caption");
        (stage == CAPTION_TURN_DOWN ? turn : burn) = true;
    }
    EXPECT_TRUE(turn && burn) << "the climb showed both key captions";
}

// What the pages say follows the keys the player gave: the replay's top line, its controls page,
// the Controls page's hint and the credits' way out.
TEST_F(KeyPages, PagesNameTheKeysInForce)
{
    bind_key(ACTION_PAUSE, KEY_Q);
    bind_key(ACTION_BACK, KEY_B);
    bind_key(ACTION_TURN_LEFT, KEY_A);
    bind_key(ACTION_TURN_RIGHT, KEY_D);
    bind_key(ACTION_MENU_UP, KEY_W);
    bind_key(ACTION_MENU_DOWN, KEY_S);
    const std::vector<DrawnText> replay_page = texts_of_page(SCREEN_CONTROLS, 1);
    for (const char* line : {"s, w: slower, faster", "a, d: 5 s back, on", "q, b: leave", "a: back", "p: pause, resume"})
        EXPECT_TRUE(any_text_holds(replay_page, line)) << line;
    EXPECT_FALSE(any_text_holds(replay_page, "space"));
    EXPECT_TRUE(any_text_holds(texts_of_page(SCREEN_CONTROLS, 0), "d: a replay's keys"));
    EXPECT_TRUE(any_text_holds(texts_of_page(SCREEN_CREDITS, 0), "x or b: back"));
    EXPECT_TRUE(any_text_holds(texts_of_page(SCREEN_HIGH_SCORES, 0), "a/d for more"));
    world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
    ASSERT_TRUE(start_demo(world, GAME_MODE_CLASSIC));
    draw_screen();
    EXPECT_TRUE(any_text_holds(texts_of_page(SCREEN_PLAYING, 0), "Replay - q, b or pad start to exit"));
}

// A replay control follows the action it goes with; its documented key keeps working beside the
// player's, unless the player gave that key to another action.
TEST_F(KeyPages, ReplayControlsFollowTheKeysAndKeepTheirOwnWhileFree)
{
    const struct {
        const char* what;
        Action action;       // rebound ...
        Key to;              // ... to this key
        Action other;        // and this action given ...
        Key other_key;       // ... this one (ACTION_COUNT: nothing more)
        WatchControl control;
        Key pressed;
        bool works;
    } cases[] = {
        {"the turn's new key skips", ACTION_TURN_LEFT, KEY_A, ACTION_COUNT, KEY_UNKNOWN, W_SKIP_BACK, KEY_A, true},
        {"left still skips while free", ACTION_TURN_LEFT, KEY_A, ACTION_COUNT, KEY_UNKNOWN, W_SKIP_BACK, KEY_LEFT, true},
        {"left given to bomb skips no more", ACTION_TURN_LEFT, KEY_A, ACTION_BOMB, KEY_LEFT, W_SKIP_BACK, KEY_LEFT, false},
        {"space still leaves while free", ACTION_PAUSE, KEY_Q, ACTION_COUNT, KEY_UNKNOWN, W_LEAVE, KEY_SPACE, true},
        {"the new pause key leaves", ACTION_PAUSE, KEY_Q, ACTION_COUNT, KEY_UNKNOWN, W_LEAVE, KEY_Q, true},
        {"space given to thrust leaves no more", ACTION_PAUSE, KEY_Q, ACTION_THRUST, KEY_SPACE, W_LEAVE, KEY_SPACE, false},
        {"p pauses while free", ACTION_PAUSE, KEY_Q, ACTION_COUNT, KEY_UNKNOWN, W_PAUSE, KEY_P, true},
        {"p given to bomb pauses no more", ACTION_PAUSE, KEY_Q, ACTION_BOMB, KEY_P, W_PAUSE, KEY_P, false},
        {"down slows", ACTION_MENU_DOWN, KEY_S, ACTION_COUNT, KEY_UNKNOWN, W_SLOWER, KEY_DOWN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        key_bindings_defaults();
        bind_key(c.action, c.to);
        if (c.other != ACTION_COUNT)
            bind_key(c.other, c.other_key);
        release_all_keys();
        set_key(c.pressed, true);
        EXPECT_EQ(watch_control_held(sample_frame_input(ticks_ms()), c.control), c.works);
        set_key(c.pressed, false);
        EXPECT_FALSE(watch_control_held(sample_frame_input(ticks_ms()), c.control));
    }
}

}  // namespace
