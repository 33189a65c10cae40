// Cliffhop in a web browser: the page's entry, its frame loop and what the page asks of the game.
//
// The page (web/index.html) mounts the player's folder from the browser's storage, waits for a key
// or a click (the browser's condition for sound) and then calls main. From there the browser calls
// the game at every repaint of the page, and the game runs the frames that are due.
#include <cctype>
#include <cstdio>
#include <string>
#include <emscripten.h>

#include "audio/audio.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "frame/frame.h"
#include "core/world.h"
#include "game/key_bindings.h"
#include "game/new_game.h"
#include "menu/name_entry.h"
#include "menu/pause_menu.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "replay/replay_link.h"
#include "shell/command_line.h"
#include "shell/ghost.h"
#include "shell/main_loop.h"
#include "shell/paths.h"
#include "shell/replay_watch.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

// The game data the page packs in.
constexpr const char* DATA_FOLDER = "/data";

// Frames run since the page started a replay, and where to stand still (-1: never); for the page's
// own tests, which compare a frame with the desktop's picture of it.
long replay_frames = 0;
long frames_run = 0;
long stop_at_frame = -1;
std::string status_text;
std::string link_text;
std::string info_text;

// A player's name (at most `size` bytes, ended by a NUL or not) with only the name keyboard's
// characters: nothing in it needs escaping in JSON, whatever a file holds.
std::string name_for_json(const char* name, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size && name[i] != '\0'; i++)
        if (std::isalnum(static_cast<unsigned char>(name[i])) != 0 || name[i] == ' ' || name[i] == '-')
            out += name[i];
    return out;
}

void frame()
{
    if (stop_at_frame >= 0 && replay_frames >= stop_at_frame)
        return;
    if (quitRequested != 0) {
        // A page has no program to end: "Exit" and the pause menu's "Quit" go back to the main
        // menu, as "Main Menu" does, and the game goes on.
        quitRequested = 0;
        leave_game_to_menus(world);
    }
    main_loop_pass(false);
    replay_frames++;
    frames_run++;
    if (stop_at_frame >= 0 && replay_frames >= stop_at_frame)
        present_frame(screen);   // the frame just drawn, shown now rather than with the next one
}

// The browser calls this at every repaint of the page (60 times a second on most screens, not in
// step with the game's 40). The game's frames are due every 25 ms of the clock: as many as are due
// run now, so that on average the game runs at its own speed; after a long stall (a hidden tab)
// the game goes on from now rather than catching up.
double next_frame_due = 0;
void repaint()
{
    const double now = emscripten_get_now();
    if (next_frame_due == 0 || now - next_frame_due > 250)
        next_frame_due = now;
    for (int n = 0; n < 3 && now >= next_frame_due; n++) {
        frame();
        next_frame_due += 25;
    }
}

// What the page starts (a replay, a race) takes the place of what plays: a game in play is left as
// the pause menu's "Main Menu" leaves it (the slot keeps its earlier game); a name being given for a
// table place is taken as it stands, so the place is not lost.
void leave_what_plays()
{
    finish_pending_table_entry(world);
    const bool live_game = world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
    if (world.gameRecord.playMode == PLAY_MODE_RECORD && live_game)
        replay_abandon_recording(world);
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback(world);
        watch_end();
    }
}

}  // namespace

// Plays a replay file (opened by the player or carried in the page's address) as the desktop plays
// one it is given, seeded from its own header, with the replay controls and their bar. 1 when it
// started; 0 when the file holds no replay the game plays (nothing changes then).
extern "C" EMSCRIPTEN_KEEPALIVE int web_play_replay(const char* path)
{
    ReplayHeader header{};
    if (!replay_load_header(path, header) || !replay_header_playable(header))
        return 0;
    leave_what_plays();
    seed_streams_for_replay(world.random, header.seed);
    present_frame(screen);
    if (!watch_file(path, false))
        return 0;
    replay_frames = 0;
    return 1;
}

// Race: a new live game of the replay file's mode and skill, the file's game flown beside it as the
// ghost for this game only. The skill becomes the player's, as if chosen on the options page: the
// game is theirs, recorded and ranked as any other. 1 when it started; 0 when the file holds no
// replay the game plays (nothing changes then).
extern "C" EMSCRIPTEN_KEEPALIVE int web_race(const char* path)
{
    ReplayHeader header{};
    if (!replay_load_header(path, header) || !replay_header_playable(header))
        return 0;
    leave_what_plays();
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    set_paused(world, false);
    world.gameRecord.skill = header.skill;
    // As the start menu starts a game in a frame: seeded and set up at once, heard, the ghost beside
    // it from its first picture, drawn now and shown by the next frame.
    ghost_race_next_game(path);
    world.events.count = 0;
    start_new_game(world, header.gameMode, ticks_ms());
    take_world_events(world);
    ghost_begin(world);
    draw_screen();
    replay_frames = 0;
    return 1;
}

// The page's tests stop the picture after that many frames of the replay it started last.
extern "C" EMSCRIPTEN_KEEPALIVE void web_stop_at_frame(int frame_count)
{
    stop_at_frame = frame_count;
}

// Frames run since the page started: the page's tests wait for the game by its frames, not by time.
extern "C" EMSCRIPTEN_KEEPALIVE int web_frames_run()
{
    return static_cast<int>(frames_run);
}

// What the page shows and its tests read: the state of the game in a few words of JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_status()
{
    // The name as far as it is typed.
    const std::string name = name_for_json(world.gameRecord.playerName, sizeof world.gameRecord.playerName);
    const ReplayWatch& w = replayWatch;
    const auto& thrust = keyBindings[ACTION_THRUST].buttons;
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"screenState\":%d,\"paused\":%d,\"playMode\":%d,\"score\":%d,\"height\":%d,\"frames\":%ld,"
                  "\"name\":\"%s\",\"watching\":%d,\"watchFrame\":%ld,\"watchEnd\":%ld,\"watchSpeed\":%d,"
                  "\"watchHeld\":%d,\"watchBar\":%d,\"musicTracks\":%d,\"pad\":%d,\"padThrust\":[%d,%d,%d],"
                  "\"slot\":%d,\"mode\":%d,\"skill\":%d,\"ghost\":%d}",
                  static_cast<int>(world.screen.screenState), static_cast<int>(world.screen.paused),
                  static_cast<int>(world.gameRecord.playMode), static_cast<int>(world.gameRecord.score),
                  static_cast<int>(world.gameRecord.height), replay_frames, name.c_str(), w.active ? 1 : 0, w.frame,
                  w.endFrame, w.speed, w.held ? 1 : 0, w.barFrames, static_cast<int>(music_track_count),
                  pad_attached() ? 1 : 0, thrust[0], thrust[1], thrust[2],
                  static_cast<int>(world.gameRecord.recordSlot), static_cast<int>(world.gameRecord.gameMode),
                  static_cast<int>(world.gameRecord.skill), flying_ghost() != nullptr ? 1 : 0);
    status_text = text;
    return status_text.c_str();
}

// Asked for every two seconds: the page may be closed at any moment. The file is written only when
// a setting has changed, so the browser's storage is not rewritten for nothing.
namespace {
GameRecordBytes settings_on_file{};
bool settings_written = false;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_save_settings()
{
    const GameRecordBytes now = game_record_to_bytes(player_settings_record(world));
    if (settings_written && now == settings_on_file)
        return;
    save_settings();
    settings_on_file = now;
    settings_written = true;
}

// The page is going away: a table place whose name is still being given is entered under the name
// as it stands, as the desktop's shutdown enters it, before the files are saved for the last time.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_leaving()
{
    finish_pending_table_entry(world);
    save_settings();
}

// The link that plays the replay file, on the page at `base`; empty when the file holds no replay.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_replay_link(const char* path, const char* base)
{
    link_text = replay_link_for_file(path, base);
    return link_text.c_str();
}

// The replay a link carries, written to `path`: 1 when its check holds, 2 for a link of the first
// form (no check to hold), or 0 (and nothing written) when it holds no replay the game plays.
extern "C" EMSCRIPTEN_KEEPALIVE int web_replay_from_link(const char* link, const char* path)
{
    switch (replay_link_to_file(link, path)) {
    case LINK_CHECKED: return 1;
    case LINK_UNCHECKED: return 2;
    default: return 0;
    }
}

// What the page's list says of a replay file: its mode, skill, score, height and name, as JSON;
// empty when the file holds no replay the game plays.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_replay_info(const char* path)
{
    ReplayHeader h{};
    info_text.clear();
    if (!replay_load_header(path, h) || !replay_header_playable(h))
        return info_text.c_str();
    const std::string name = name_for_json(h.name, sizeof h.name);
    char text[256];
    std::snprintf(text, sizeof text, "{\"mode\":%d,\"skill\":%d,\"score\":%u,\"height\":%d,\"name\":\"%s\"}",
                  static_cast<int>(h.gameMode), static_cast<int>(h.skill), static_cast<unsigned>(h.score),
                  static_cast<int>(h.height), name.c_str());
    info_text = text;
    return info_text.c_str();
}

// The page's on-screen buttons act as the key the player has for the action, held or let go:
// whatever keys.cfg says, the game reads them as it reads that key.
extern "C" EMSCRIPTEN_KEEPALIVE void web_action(int action, int down)
{
    if (action < 0 || action >= ACTION_COUNT)
        return;
    const Key key = keyBindings[static_cast<size_t>(action)].key;
    const bool was = key_held(key);
    set_key_held(key, down != 0);
    if (down != 0 && !was) {
        Event e;
        e.kind = EVENT_KEY_DOWN;
        e.key = key;
        push_event(e);
    }
}

// The music's package arrived after the game started (the page never waits for it): its tracks are
// listed now, and a game in play gets one at once; the menus start theirs at their next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void web_music_arrived()
{
    // Its folder was not there when the player's folder was linked to the data: it is linked now.
    std::string why;
    if (prepare_player_folder(game_folder_name(), DATA_FOLDER, why) != 1)
        std::printf("cliffhop: %s\n", why.c_str());
    scan_music();
    const int32_t state = world.screen.screenState;
    if ((state == SCREEN_PLAYING || state == SCREEN_SHIP_LOST) && !world.sound.musicOn) {
        play_next_music(world);
        // Asked outside a frame: the mixer is told now.
        follow_world_sound(world);
    }
}

// A key or click on the title goes straight to the main menu: the title is shown for what it is,
// not to be waited through.
extern "C" EMSCRIPTEN_KEEPALIVE void web_skip_title()
{
    if (world.screen.screenState == SCREEN_TITLE && world.screen.titleFrameCount < 125)
        world.screen.titleFrameCount = 125;
}

int main()
{
    std::string why;
    if (enter_game_folder(DATA_FOLDER, why) != 1) {
        std::printf("cliffhop: %s\n", why.c_str());
        return 1;
    }
    if (startup_game(CommandLine{}) != 0)
        return 1;
    emscripten_set_main_loop(repaint, 0, 0);
    return 0;
}
