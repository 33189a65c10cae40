// The game's rules by mode, named once: lives, speed, thrust, landscape, climb and table, and the tables by mode and skill.
#include "core/game_modes.h"

const GameModeInfo GAME_MODES[GAME_MODE_COUNT] = {
    {GAME_MODE_CLASSIC, "Classic", "1 Life only", 1, 98304, false, SECTIONS_DENSE, "demos/classic.replay", "cl",
     "classic"},
    {GAME_MODE_ARCADE, "Arcade", "3 Lives", 3, 98304, false, SECTIONS_DENSE, "demos/arcade.replay", "ar", "arcade"},
    // A higher speed limit (2.25 against 1.5) and a landscape of fewer rectangles.
    {GAME_MODE_ADRENALINE, "Adrenaline", "3 Lives, Thrust on", 3, 147456, true, SECTIONS_SPARSE,
     "demos/adrenaline.replay", "ad", "adrenaline"},
};

const char* const SKILL_NAMES[SKILL_COUNT] = {"Easy", "Hard"};
const char* const SKILL_LETTERS[SKILL_COUNT] = {"e", "h"};

const GameModeInfo* game_mode_info(int32_t mode)
{
    for (const GameModeInfo& m : GAME_MODES)
        if (m.mode == mode)
            return &m;
    return nullptr;
}

int32_t table_index(int32_t mode, int32_t skill)
{
    if (game_mode_info(mode) == nullptr || skill < SKILL_EASY || skill > SKILL_HARD)
        return -1;
    return SKILL_COUNT * (mode - GAME_MODE_CLASSIC) + skill;
}

int32_t table_mode(int32_t table)
{
    return GAME_MODE_CLASSIC + table / SKILL_COUNT;
}

int32_t table_skill(int32_t table)
{
    return table % SKILL_COUNT;
}
