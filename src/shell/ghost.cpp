// The ghost: the best game of the table being played, flown beside a live game and drawn over it.
#include "shell/ghost.h"

#include <cstdio>

#include "core/files.h"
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
    std::FILE* f = open_regular_file(GHOST_CONFIG_FILE_NAME);
    if (f != nullptr) {
        char line[128];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r' || l.back() == ' '))
                l.pop_back();
            if (l == "ghost=on")
                ghostOption = 1;
            else if (l == "ghost=off")
                ghostOption = 0;
        }
        std::fclose(f);
    }
    ghostOptionOnFile = ghostOption;
}

void save_ghost_choice_if_changed()
{
    if (ghostOption == ghostOptionOnFile)
        return;
    // Through a fresh file beside it, so a crash never leaves half a file.
    const std::string temp = std::string(GHOST_CONFIG_FILE_NAME) + ".new";
    std::FILE* f = create_fresh_file(temp);
    if (f == nullptr)
        return;
    const bool ok = std::fputs(ghostOption == 1 ? "ghost=on\n" : "ghost=off\n", f) >= 0;
    if (close_synced(f) && ok && std::rename(temp.c_str(), GHOST_CONFIG_FILE_NAME) == 0)
        ghostOptionOnFile = ghostOption;
    else
        std::remove(temp.c_str());
}
