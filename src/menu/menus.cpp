// The title menu pages: their logic, their drawing, the cursor star and the attract mode.
#include "menu/menus.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "audio/audio.h"
#include "core/world.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "game/key_bindings.h"
#include "game/new_game.h"
#include "menu/controls_page.h"
#include "menu/name_entry.h"
#include "render/shapes.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "replay/replay.h"

// The font line names what the build ships as font/Digirtu_.ttf.
const char* const CREDIT_LINES[CREDIT_LINE_COUNT] = {
    "Cliffhop", " ", "Made by the Cliffhop crew", "with SDL, SDL_ttf, SDL_mixer", " ",
    "Font: Play Bold", "Thanks for climbing!"};
// The second page teaches the one technique the climb needs and the key that makes it easy; the
// third says plainly how a ship is lost, and offers a climb to watch.
const char* const HOW_TO_PLAY_PAGES[HOW_TO_PLAY_PAGE_COUNT][HOW_TO_PLAY_LINE_COUNT] = {
    {"Your goal is to fly", "your ship as high as", "possible.", " ", "Your only weapon is", "the thrust from your",
     "engines which will", "erode the landscape.", " ", "Good Luck!"},
    {"Each section ends in a", "full line of rock. As", "it comes in sight, turn", "the nose down and", "thrust: the exhaust",
     "burns up through it.", " ", "Hold the fine-turn key", "while turning, to aim", "the nose just right."},
    {"Touching rock loses the", "ship, and so does a", "side edge or the clock", "running out. Each",
     "section passed adds", "time.", " ", " ", "Watch a climb", "Main Menu"}};
const char* const DEMO_FILES[DEMO_COUNT] = {"demos/classic.replay", "demos/arcade.replay", "demos/adrenaline.replay"};

int32_t ghostOption = 0;

namespace {

constexpr int SOUND_MOVE = 4;
constexpr int SOUND_CHOOSE = 5;
constexpr int32_t ATTRACT_FRAMES = 1000;

constexpr int ITEM_X = MENU_ITEM_X;
constexpr int ITEM_Y = MENU_ITEM_Y;
constexpr int LINE_STEP = MENU_LINE_STEP;
constexpr int VALUE_X = 245;
constexpr int CURSOR_X = 80;
constexpr int CURSOR_Y = 55;

const char MAIN_ITEMS[8][30] = {"Start Game", "Options", "Controls", "High Scores",
                                "Replay Game", "Credits", "How To Play", "Exit"};
const char START_ITEMS[4][30] = {"Classic", "Arcade", "Adrenaline", "Back"};
const char OPTION_ITEMS[7][30] = {"Skill Level", "SFX Vol", "Music", "Record Game:", "Change Name:", "Ghost", "Back"};
constexpr int32_t OPTION_NAME = 4;
constexpr int32_t OPTION_GHOST = 5;
constexpr int32_t OPTION_BACK = 6;
const char* const START_DESCRIPTIONS[3] = {"1 Life only", "3 Lives", "3 Lives, Thrust on"};

// The rows of the last page's two items.
constexpr int32_t HOW_TO_PLAY_WATCH_ROW = 8;
constexpr int32_t HOW_TO_PLAY_MENU_ROW = 9;
// A blank line under the text, then the keys and the way on.
constexpr int HOW_TO_PLAY_KEYS_Y = 202;
constexpr int HOW_TO_PLAY_FOOTER_Y = 217;

// The keys each page needs, and how to turn it, in the player's own keys; composed in place, as a
// page that stays on the screen allocates nothing per frame.
void how_to_play_lines(int page, char (&keys)[80], char (&footer)[80])
{
    const auto key = [](Action a) { return key_text(keyBindings[static_cast<size_t>(a)].key); };
    if (page == 0) {
        std::snprintf(keys, sizeof keys, "%s: thrust   %s, %s: turn", key(ACTION_THRUST).c_str(),
                      key(ACTION_TURN_LEFT).c_str(), key(ACTION_TURN_RIGHT).c_str());
        std::snprintf(footer, sizeof footer, "%s or %s: more", key(ACTION_THRUST).c_str(),
                      key(ACTION_TURN_RIGHT).c_str());
    } else if (page == 1) {
        std::snprintf(keys, sizeof keys, "%s: fine turn   %s: bomb", key(ACTION_FINE_TURN).c_str(),
                      key(ACTION_BOMB).c_str());
        std::snprintf(footer, sizeof footer, "%s: back   %s: more", key(ACTION_TURN_LEFT).c_str(),
                      key(ACTION_THRUST).c_str());
    } else {
        std::snprintf(keys, sizeof keys, "%s, %s: choose   %s: select", key(ACTION_MENU_UP).c_str(),
                      key(ACTION_MENU_DOWN).c_str(), key(ACTION_THRUST).c_str());
        std::snprintf(footer, sizeof footer, "%s: back", key(ACTION_TURN_LEFT).c_str());
    }
}

// The second page: the controls of a replay being watched.
const char* const REPLAY_CONTROL_LINES[] = {
    "p: pause, resume",
    ", and .: a frame back, on",
    "   (held: rewind, play)",
    "Down, Up: slower, faster",
    "Left, Right: 5 s back, on",
    "Home, End: start, end",
    "space, Esc: leave",
    " ",
    "Pad: x pause, resume",
    "shoulders: a frame back, on",
    "d-pad, stick: as the arrows",
    "back: start  y: end",
    "Left: back",
};

const char* const VERSION_NOTICE = "Cliffhop 1.0  climb on!";

const char* const SCORE_HEADINGS[3] = {"Score", "Height", "Name"};
constexpr int SCORE_TITLE_Y = 12;
constexpr int SCORE_HEADING_Y = 31;
constexpr int SCORE_COLUMN_X[3] = {100, 150, 250};

const char* const TABLE_NAMES[6] = {"Classic Easy", "Classic Hard", "Arcade Easy",
                                    "Arcade Hard", "Adrenaline Easy", "Adrenaline Hard"};

template <typename T, size_t N>
constexpr int count_of(const T (&)[N])
{
    return static_cast<int>(N);
}

int cursor_row_y()
{
    return CURSOR_Y + LINE_STEP * menuCursor;
}

// The main menu's item that leads to a page: coming back, the cursor is where it was.
int32_t main_menu_item_of(int32_t page)
{
    switch (page) {
    case SCREEN_OPTIONS: return 1;
    case SCREEN_CONTROLS: return 2;
    case SCREEN_HIGH_SCORES: return 3;
    case SCREEN_CREDITS: return 5;
    case SCREEN_HOW_TO_PLAY: return 6;
    default: return 0;
    }
}

void go_to_page(int32_t page)
{
    const int32_t from = screenState;
    screenState = page;
    menuPage = page;
    menuCursor = page == SCREEN_MAIN_MENU ? main_menu_item_of(from) : 0;
    inputLatch = 1;
    world.menus.noticeFrames = 0;
    play_sound(SOUND_CHOOSE);
}

constexpr int32_t NOTICE_FRAMES = 120;

void show_notice(const std::string& text)
{
    world.menus.notice = text;
    world.menus.noticeFrames = NOTICE_FRAMES;
    play_sound(SOUND_MOVE);
}

// Starts a replay chosen on a page; says so when there is none to play. The main menu comes back
// with its cursor on `item` when the replay ends.
bool start_chosen_replay(const std::string& path, const std::string& none, int32_t item)
{
    inputLatch = 1;
    world.menus.pageAfterReplay = SCREEN_MAIN_MENU;
    world.menus.cursorAfterReplay = item;
    if (start_replay(path) == 1)
        return true;
    show_notice(none);
    return false;
}

void menu_move_sparkle()
{
    menu_move_sparkle_on_row(menuCursor);
}

void menu_start_sparkle()
{
    spawn_fountain(PARTICLE_SPARK, game_random_range(0, 7), 30, CURSOR_X, cursor_row_y(), 0, 0, 100);
}

// Up/Down on a page whose items are 0..last, wrapping at both ends.
bool move_cursor_wrapping(int32_t last)
{
    if (inputLatch != 0)
        return false;
    if (controls.up)
        menuCursor = menuCursor <= 0 ? last : menuCursor - 1;
    else if (controls.down)
        menuCursor = menuCursor >= last ? 0 : menuCursor + 1;
    else
        return false;
    inputLatch = 1;
    menu_move_sparkle();
    play_sound(SOUND_MOVE);
    return true;
}

// Escape on a page below the main menu does what the page's "Back" does.
bool escape_back()
{
    if (!controls.escape || inputLatch != 0)
        return false;
    go_to_page(SCREEN_MAIN_MENU);
    return true;
}

void release_latch(bool watch_sides, bool watch_start)
{
    const ControlState& c = controls;
    bool held = c.up || c.down || c.select || c.escape;
    if (watch_sides)
        held = held || c.left || c.right;
    if (watch_start)
        held = held || c.start;
    if (!held)
        inputLatch = 0;
}

bool any_replay_slot_used()
{
    for (int32_t slot = 0; slot <= 9; slot++)
        if (replay_file_exists(replay_slot_name(slot)) == 1)
            return true;
    return false;
}

// The attract mode: a menu left alone for a while shows a recorded game.
bool attract_step()
{
    attractCountdown--;
    if (attractCountdown >= 0)
        return false;
    attractCountdown = ATTRACT_FRAMES;
    world.menus.pageAfterReplay = SCREEN_MAIN_MENU;
    world.menus.cursorAfterReplay = 0;
    // A player with no games of their own yet is shown how a climb goes.
    if (!any_replay_slot_used())
        return start_demo(world.menus.demoTurn++ % DEMO_COUNT + 1) == 1;
    char path[24];
    std::snprintf(path, sizeof path, "replay%d", static_cast<int>(effect_random_range(0, 9)));
    return start_replay(path) == 1;
}

int main_menu_step()
{
    if (attract_step())
        return 1;
    const ControlState& c = controls;
    if (c.select && inputLatch == 0) {
        attractCountdown = ATTRACT_FRAMES;
        switch (menuCursor) {
        case 0:
            go_to_page(SCREEN_START_MENU);
            break;
        case 1:
            go_to_page(SCREEN_OPTIONS);
            break;
        case 2:
            enter_controls_page();
            break;
        case 3:
            scoreTableIndex = 0;
            high_scores_load();
            go_to_page(SCREEN_HIGH_SCORES);
            break;
        case 4: {
            char path[24];
            std::snprintf(path, sizeof path, "replay%d", static_cast<int>(replaySlot));
            if (start_chosen_replay(path, "Slot " + std::to_string(replaySlot) + ": no game to replay", 4))
                return 1;
            break;
        }
        case 5:
            go_to_page(SCREEN_CREDITS);
            break;
        case 6:
            go_to_page(SCREEN_HOW_TO_PLAY);
            howToPlayPage = 0;
            break;
        case 7:
            inputLatch = 1;
            set_paused(1);
            quitRequested = 1;
            break;
        default:
            break;
        }
    }
    if (menuCursor == 4 && inputLatch == 0 && (c.left || c.right)) {
        if (c.left && replaySlot > 0)
            replaySlot--;
        else if (!c.left && c.right && replaySlot < 9)
            replaySlot++;
        inputLatch = 1;
        attractCountdown = ATTRACT_FRAMES;
    }
    if (move_cursor_wrapping(7))
        attractCountdown = ATTRACT_FRAMES;
    if (c.start && inputLatch == 0) {
        inputLatch = 1;
        attractCountdown = ATTRACT_FRAMES;
        menu_start_sparkle();
        play_sound(SOUND_MOVE);
    }
    release_latch(true, true);
    return 0;
}

int start_menu_step()
{
    if (attract_step())
        return 1;
    if (controls.select && inputLatch == 0) {
        attractCountdown = ATTRACT_FRAMES;
        if (menuCursor >= 0 && menuCursor <= 2) {
            // The game stream has just been seeded for the recording: nothing more of this
            // frame may draw from it, or the replay would not see the same numbers.
            start_new_game(menuCursor + 1);
            return 1;
        }
        go_to_page(SCREEN_MAIN_MENU);
    }
    if (escape_back())
        attractCountdown = ATTRACT_FRAMES;
    if (move_cursor_wrapping(3))
        attractCountdown = ATTRACT_FRAMES;
    release_latch(false, false);
    return 0;
}

// Left/Right on the options page; volumes and skill follow a held control every frame.
void options_sides()
{
    const ControlState& c = controls;
    GameRecord& g = gameRecord;
    if (!c.left && !c.right)
        return;
    switch (menuCursor) {
    case 0:
        g.skill = c.left ? SKILL_EASY : SKILL_HARD;
        break;
    case 1:
        if (c.left && g.sfxVolume > 0)
            g.sfxVolume--;
        else if (!c.left && g.sfxVolume < 128)
            g.sfxVolume++;
        if (g.sfxVolume < 0)
            g.sfxVolume = 0;
        if (g.sfxVolume > 128)
            g.sfxVolume = 128;
        apply_sfx_volume();
        break;
    case 2:
        if (c.left && g.musicVolume > 0)
            g.musicVolume--;
        else if (!c.left && g.musicVolume < 128)
            g.musicVolume++;
        if (g.musicVolume < 0)
            g.musicVolume = 0;
        if (g.musicVolume > 128)
            g.musicVolume = 128;
        apply_music_volume();
        break;
    case 3:
        // Left counts down every frame it is held, Right once per press.
        if (inputLatch != 0)
            break;
        if (c.left) {
            if (g.recordSlot > 0)
                g.recordSlot--;
        } else {
            if (g.recordSlot < 9)
                g.recordSlot++;
            inputLatch = 1;
        }
        if (g.recordSlot < 0)
            g.recordSlot = 0;
        if (g.recordSlot > 9)
            g.recordSlot = 9;
        break;
    case OPTION_GHOST:
        ghostOption = c.left ? 0 : 1;
        break;
    default:
        break;
    }
}

int options_step()
{
    if (controls.select && inputLatch == 0) {
        if (menuCursor == OPTION_NAME) {
            enter_name_entry();
            inputLatch = 1;
            play_sound(SOUND_CHOOSE);
            return 0;
        }
        if (menuCursor == OPTION_BACK) {
            go_to_page(SCREEN_MAIN_MENU);
            return 0;
        }
    }
    if (escape_back())
        return 0;
    options_sides();
    move_cursor_wrapping(OPTION_BACK);
    release_latch(true, false);
    return 0;
}

// Credits: a text page that Select leaves.
int text_page_step()
{
    if (controls.select && inputLatch == 0)
        go_to_page(SCREEN_MAIN_MENU);
    escape_back();
    release_latch(false, false);
    return 0;
}

void turn_how_to_play_page(int32_t page)
{
    howToPlayPage = std::clamp<int32_t>(page, 0, HOW_TO_PLAY_PAGE_COUNT - 1);
    menuCursor = howToPlayPage == HOW_TO_PLAY_PAGE_COUNT - 1 ? HOW_TO_PLAY_WATCH_ROW : 0;
    inputLatch = 1;
}

// How To Play turns its pages with Left/Right, and Select reads on; the last page offers a climb
// to watch and the way back to the main menu, chosen with Up/Down.
int how_to_play_step()
{
    const ControlState& c = controls;
    const bool last = howToPlayPage >= HOW_TO_PLAY_PAGE_COUNT - 1;
    if (inputLatch == 0) {
        if (c.select && !last) {
            turn_how_to_play_page(howToPlayPage + 1);
            play_sound(SOUND_CHOOSE);
        } else if (c.select && menuCursor == HOW_TO_PLAY_WATCH_ROW) {
            inputLatch = 1;
            // The climb ends back here, on its item, to watch another or go on.
            world.menus.pageAfterReplay = SCREEN_HOW_TO_PLAY;
            world.menus.cursorAfterReplay = HOW_TO_PLAY_WATCH_ROW;
            if (start_demo(world.menus.demoTurn++ % DEMO_COUNT + 1) == 1)
                return 1;
            show_notice("No climb to watch here");
        } else if (c.select) {
            go_to_page(SCREEN_MAIN_MENU);
        } else if (c.left || c.right) {
            const int32_t page = howToPlayPage + (c.left ? -1 : 1);
            if (page >= 0 && page < HOW_TO_PLAY_PAGE_COUNT) {
                turn_how_to_play_page(page);
                play_sound(SOUND_MOVE);
            }
            inputLatch = 1;
        } else if (last && (c.up || c.down)) {
            menuCursor = menuCursor == HOW_TO_PLAY_WATCH_ROW ? HOW_TO_PLAY_MENU_ROW : HOW_TO_PLAY_WATCH_ROW;
            inputLatch = 1;
            menu_move_sparkle();
            play_sound(SOUND_MOVE);
        }
    }
    escape_back();
    release_latch(true, false);
    return 0;
}

int high_scores_step()
{
    const ControlState& c = controls;
    if (world.menus.tableSettleFrames > 0) {
        world.menus.tableSettleFrames--;
        inputLatch = 1;
        return 0;
    }
    if (c.select && inputLatch == 0) {
        if (menuCursor >= 0 && menuCursor <= 4) {
            if (start_chosen_replay("HiScore/" + high_score_file_name(menuCursor + 1), "No game in that place yet", 3))
                return 1;
        } else {
            go_to_page(SCREEN_MAIN_MENU);
        }
    }
    escape_back();
    if (inputLatch == 0 && (c.left || c.right)) {
        if (c.left && scoreTableIndex > 0)
            scoreTableIndex--;
        else if (!c.left && scoreTableIndex < 5)
            scoreTableIndex++;
        high_scores_load();
        inputLatch = 1;
    }
    // Rows 0..4 are the places, 6 is "Back"; the blank line between them is skipped.
    if (inputLatch == 0 && (c.up || c.down)) {
        if (c.up)
            menuCursor = menuCursor == 0 ? 6 : menuCursor == 6 ? 4 : menuCursor - 1;
        else
            menuCursor = menuCursor == 6 ? 0 : menuCursor >= 4 ? 6 : menuCursor + 1;
        inputLatch = 1;
        menu_move_sparkle();
        play_sound(SOUND_MOVE);
    }
    if (c.start && inputLatch == 0)
        go_to_page(SCREEN_MAIN_MENU);
    release_latch(true, true);
    return 0;
}

// --- drawing ---

void text_at(std::string_view text, int x, int y)
{
    draw_text(screen, text, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, 0);
}

void title(std::string_view text, int y = 20)
{
    text_at(text, centred_x(text), y);
}

template <size_t N>
void items(const char (&list)[N][30])
{
    for (size_t i = 0; i < N; i++)
        text_at(list[i], ITEM_X, ITEM_Y + LINE_STEP * static_cast<int>(i));
}

void lines(const char* const* list, int count)
{
    for (int i = 0; i < count; i++)
        text_at(list[i], ITEM_X, ITEM_Y + LINE_STEP * i);
}

// A value that would run past the right edge is pulled left, but never onto its item.
void value_at(std::string_view text, int x, int row, int min_x)
{
    int w = 0, h = 0;
    text_size(text, &w, &h);
    if (x + w > screen_width)
        x = screen_width - w;
    if (x < min_x)
        x = min_x;
    text_at(text, x, ITEM_Y + LINE_STEP * row);
}

void draw_main_menu()
{
    title("Main Menu");
    items(MAIN_ITEMS);
    value_at("Slot " + std::to_string(replaySlot), VALUE_X, 4, VALUE_X);
    // The notice sits on the bottom line, whole: its descenders must not run off the screen.
    int w = 0, h = 0;
    text_size(VERSION_NOTICE, &w, &h);
    int y = screen_height - 14;
    if (y + h > screen_height)
        y = screen_height - h;
    text_at(world.menus.noticeFrames > 0 ? world.menus.notice.c_str() : VERSION_NOTICE, ITEM_X, y);
    draw_menu_cursor(1);
}

void draw_start_menu()
{
    title("Start Game Menu");
    items(START_ITEMS);
    if (menuCursor >= 0 && menuCursor <= 2)
        text_at(START_DESCRIPTIONS[menuCursor], ITEM_X, 146);
    draw_menu_cursor(1);
}

void draw_options()
{
    const GameRecord& g = gameRecord;
    title("Options Menu");
    items(OPTION_ITEMS);
    value_at(g.skill == SKILL_EASY ? "Easy" : "Hard", VALUE_X, 0, VALUE_X);
    value_at(std::to_string(g.sfxVolume), VALUE_X, 1, VALUE_X);
    value_at(std::to_string(g.musicVolume), VALUE_X, 2, VALUE_X);
    value_at("Slot " + std::to_string(g.recordSlot), VALUE_X, 3, VALUE_X);
    value_at(printable_name(g.playerName, static_cast<int>(sizeof g.playerName)), VALUE_X, OPTION_NAME, 208);
    value_at(ghostOption == 1 ? "On" : "Off", VALUE_X, OPTION_GHOST, VALUE_X);
    draw_menu_cursor(1);
}

void draw_high_scores()
{
    int table = scoreTableIndex >= 0 && scoreTableIndex <= 5 ? scoreTableIndex : 0;
    // The title moves up a little to make room for the column headings above the first row.
    char heading[48];
    std::snprintf(heading, sizeof heading, "%s High Scores", TABLE_NAMES[table]);
    title(heading, SCORE_TITLE_Y);
    for (int i = 0; i < 3; i++)
        text_at(SCORE_HEADINGS[i], SCORE_COLUMN_X[i], SCORE_HEADING_Y);
    for (int i = 0; i < 5; i++) {
        const HighScoreEntry& e = high_score_table[i];
        // Numbers longer than five digits push the next column right instead of running into it.
        char number[16];
        int w = 0, h = 0;
        std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(e.score));
        text_at(number, 100, ITEM_Y + LINE_STEP * i);
        text_size(number, &w, &h);
        int x = std::max(150, 100 + w + 6);
        std::snprintf(number, sizeof number, "%05d", static_cast<int>(e.height));
        text_at(number, x, ITEM_Y + LINE_STEP * i);
        text_size(number, &w, &h);
        value_at(printable_name(e.name, static_cast<int>(sizeof e.name)), 250, i, std::max(205, x + w + 6));
    }
    text_at("Back", ITEM_X, 132);
    text_at(world.menus.noticeFrames > 0 ? world.menus.notice.c_str() : "Left/Right for more", ITEM_X, 160);
    draw_menu_cursor(1);
}

}  // namespace

int start_demo(int32_t mode)
{
    if (mode < GAME_MODE_CLASSIC || mode > GAME_MODE_ADRENALINE)
        return 0;
    if (start_replay(DEMO_FILES[mode - 1]) != 1)
        return 0;
    world.replay.demo = true;
    return 1;
}

void draw_menu_cursor(int with_particle)
{
    draw_menu_cursor_on_row(menuCursor, with_particle);
}

void draw_menu_cursor_on_row(int row, int with_particle)
{
    // A black star whose points turn a little further at every drawing.
    const int y = CURSOR_Y + LINE_STEP * row;
    VectorShape cursor_shape = {1, 8, 0, 0, rgb565(0, 0, 0), world.menus.cursorVertices.data()};
    move_shape(&cursor_shape, CURSOR_X, y);
    rotate_shape(&cursor_shape, 8);
    draw_shape(&cursor_shape);
    if (with_particle)
        spawn_burst(PARTICLE_FLICKER, game_random_range(0, 7), 10, CURSOR_X, y, 1, 1, 1);
}

void menu_move_sparkle_on_row(int row)
{
    spawn_ring(PARTICLE_SPARK, game_random_range(0, 7), 8, CURSOR_X, CURSOR_Y + LINE_STEP * row, 2, 2, 60);
}

void menu_go_to_page(int32_t page)
{
    go_to_page(page);
}

void menu_text(std::string_view text, int x, int y)
{
    text_at(text, x, y);
}

void menu_title(std::string_view text, int y)
{
    title(text, y);
}

int menu_step()
{
    if (world.menus.noticeFrames > 0)
        world.menus.noticeFrames--;
    switch (screenState) {
    case SCREEN_MAIN_MENU:
        return main_menu_step();
    case SCREEN_START_MENU:
        return start_menu_step();
    case SCREEN_OPTIONS:
        return options_step();
    case SCREEN_CONTROLS:
        return controls_page_step();
    case SCREEN_CREDITS:
        return text_page_step();
    case SCREEN_HOW_TO_PLAY:
        return how_to_play_step();
    case SCREEN_NAME_ENTRY:
        name_entry_step();
        return 0;
    case SCREEN_HIGH_SCORES:
        return high_scores_step();
    default:
        return 0;
    }
}

void draw_menu_page()
{
    switch (menuPage) {
    case SCREEN_MAIN_MENU:
        draw_main_menu();
        break;
    case SCREEN_START_MENU:
        draw_start_menu();
        break;
    case SCREEN_OPTIONS:
        draw_options();
        break;
    case SCREEN_CONTROLS:
        // Right turns to the keys of a replay being watched, Left back.
        if (controlsPage == 1) {
            title("Replay Controls");
            lines(REPLAY_CONTROL_LINES, count_of(REPLAY_CONTROL_LINES));
        } else {
            draw_controls_page();
        }
        break;
    case SCREEN_CREDITS:
        title("Credits");
        lines(CREDIT_LINES, count_of(CREDIT_LINES));
        break;
    case SCREEN_HOW_TO_PLAY: {
        const int page = std::clamp<int32_t>(howToPlayPage, 0, HOW_TO_PLAY_PAGE_COUNT - 1);
        title("How To Play");
        lines(HOW_TO_PLAY_PAGES[page], HOW_TO_PLAY_LINE_COUNT);
        char keys[80], footer[80];
        how_to_play_lines(page, keys, footer);
        // A notice (no climb to watch) stands in place of the footer for a while.
        const char* const foot = world.menus.noticeFrames > 0 ? world.menus.notice.c_str() : footer;
        // Long key names may not fit beside the text's left edge: then the line is centred.
        for (const auto& [text, y] : {std::pair<const char*, int>{keys, HOW_TO_PLAY_KEYS_Y},
                                      std::pair<const char*, int>{foot, HOW_TO_PLAY_FOOTER_Y}}) {
            int w = 0, h = 0;
            text_size(text, &w, &h);
            text_at(text, ITEM_X + w > screen_width ? centred_x(text) : ITEM_X, y);
        }
        if (page == HOW_TO_PLAY_PAGE_COUNT - 1)
            draw_menu_cursor(1);
        break;
    }
    case SCREEN_NAME_ENTRY:
        draw_name_entry();
        break;
    case SCREEN_HIGH_SCORES:
        draw_high_scores();
        break;
    default:
        break;
    }
}
