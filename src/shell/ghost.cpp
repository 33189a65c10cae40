// The ghost: the best game of the table being played, or a game to race, flown beside a live game.
#include "shell/ghost.h"

#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/setting_lines.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "core/game_modes.h"
#include "frame/frame.h"
#include "menu/options_page.h"
#include "replay/high_scores.h"

const char* const GHOST_CONFIG_FILE_NAME = "ghost.cfg";
Ghost ghost;

namespace {

int32_t ghostOptionOnFile = 0;
// The replay the next live game races; empty: the table's best, when the player wants a ghost.
std::string racedPath;

bool in_game(const World& w)
{
    return w.screen.screenState == SCREEN_PLAYING || w.screen.screenState == SCREEN_SHIP_LOST;
}

}  // namespace

void ghost_race_next_game(const std::string& path)
{
    racedPath = path;
}

void ghost_begin(const World& live)
{
    ghost_end();
    // A race is for one game: the game that starts now takes it, whatever becomes of it.
    const std::string raced = racedPath;
    racedPath.clear();
    if (live.gameRecord.playMode != PLAY_MODE_RECORD)
        return;
    const int32_t table = table_index(live.gameRecord.gameMode, live.gameRecord.skill);
    if (table < 0 || (raced.empty() && ghostOption != 1))
        return;
    // The ghost's world starts as a copy of the live one and is then set up as a replay of the
    // game it flies: the live world is not touched. Its buffers stay from the last ghost, so the
    // copy allocates nothing.
    World& g = ghost.world;
    g = live;
    g.menus.scoreTableIndex = table;
    const std::string path =
        !raced.empty() ? raced : std::string(HIGH_SCORE_DIR) + "/" + high_score_file_name(table, 1);
    ghost.active = start_replay(g, path) && g.screen.screenState == SCREEN_PLAYING;
}

void ghost_step(const World& live)
{
    if (!ghost.active)
        return;
    if (live.gameRecord.playMode != PLAY_MODE_RECORD || !in_game(live)) {
        ghost_end();
        return;
    }
    // As the live world is drawn and then stepped: the picture the last step made, then the next.
    World& g = ghost.world;
    world_visual_step(g);
    world_frame(g, FrameInput{});
    if (g.gameRecord.playMode != PLAY_MODE_PLAYBACK || !in_game(g))
        ghost_end();
}

void ghost_end()
{
    ghost.active = false;
}

const World* flying_ghost()
{
    return ghost.active ? &ghost.world : nullptr;
}

void load_ghost_choice()
{
    ghostOption = 0;
    std::string text;
    if (read_file_whole(GHOST_CONFIG_FILE_NAME, text, SETTING_FILE_LIMIT) == 0) {
        for (const std::string& raw : lines_of(text)) {
            const std::string line = trimmed(raw);
            if (line == "ghost=on")
                ghostOption = 1;
            else if (line == "ghost=off")
                ghostOption = 0;
        }
    }
    ghostOptionOnFile = ghostOption;
}

void save_ghost_choice_if_changed()
{
    if (ghostOption == ghostOptionOnFile)
        return;
    const std::string text = ghostOption == 1 ? "ghost=on\n" : "ghost=off\n";
    const int err = write_file_safely(GHOST_CONFIG_FILE_NAME, text.data(), text.size());
    if (err == 0)
        ghostOptionOnFile = ghostOption;
    else
        std::fprintf(stderr, "%s: could not be saved (%s); it is left as it was\n", GHOST_CONFIG_FILE_NAME,
                     std::strerror(err));
}
