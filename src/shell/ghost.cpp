// The ghost: the best game of the table being played, flown beside a live game and drawn over it.
#include "shell/ghost.h"

#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/setting_lines.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "menu/menus.h"
#include "render/playfield.h"
#include "replay/high_scores.h"

const char* const GHOST_CONFIG_FILE_NAME = "ghost.cfg";
Ghost ghost;

namespace {

int32_t ghostOptionOnFile = 0;

bool in_game()
{
    return screenState == SCREEN_PLAYING || screenState == SCREEN_SHIP_LOST;
}

}  // namespace

void ghost_begin()
{
    ghost_end();
    if (ghostOption != 1 || gameRecord.playMode != PLAY_MODE_RECORD)
        return;
    const int32_t table = 2 * (gameRecord.gameMode - 1) + gameRecord.skill;
    if (table < 0 || table > 5)
        return;
    // The ghost's world starts as a copy of the live one and is then set up as a replay of the
    // table's first place: the live world is not touched.
    ghost.aside.world = world;
    aside_enter(ghost.aside);
    scoreTableIndex = table;
    const std::string path = std::string(HIGH_SCORE_DIR) + "/" + high_score_file_name(1);
    const bool started = start_replay(path) == 1 && screenState == SCREEN_PLAYING;
    aside_leave(ghost.aside);
    ghost.active = started;
}

void ghost_step()
{
    if (!ghost.active)
        return;
    if (gameRecord.playMode != PLAY_MODE_RECORD || !in_game()) {
        ghost_end();
        return;
    }
    aside_enter(ghost.aside);
    aside_frame();
    const bool flying = gameRecord.playMode == PLAY_MODE_PLAYBACK && in_game();
    aside_leave(ghost.aside);
    if (!flying)
        ghost_end();
}

void ghost_end()
{
    // The world's buffers stay for the next ghost: a copy into them allocates nothing.
    ghost.active = false;
}

void draw_ghost()
{
    if (!ghost.active || asideDepth > 0 || gameRecord.playMode != PLAY_MODE_RECORD)
        return;
    const World& g = ghost.aside.world;
    if (g.screen.screenState != SCREEN_PLAYING)
        return;
    draw_ghost_ship(g.ship);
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
