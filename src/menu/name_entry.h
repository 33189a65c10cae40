// The on-screen keyboard on which the player types a name.
#pragma once
#include <cstdint>

#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

struct NameKey {
    int32_t character;
    int32_t x;
    int32_t y;
};

extern const NameKey name_keys[30];
// The cell under the box (nameCell) and the letters typed (nameLength) are the world's.

// From the options page: the stored name is edited from its end.
void enter_name_entry(World& world, const FrameInput& input);
// After a game that earned a table place: the name is asked for, prefilled with the stored one,
// and the entry is made when the page is left.
void enter_name_entry_for_table(World& world, const FrameInput& input);
// The page's grid, driven by the pad and by the bound keys that do not type. Never starts a game (false).
bool name_entry_step(World& world, const FrameInput& input);
// A key pressed on the page: a letter, digit, space or hyphen is typed, Backspace deletes,
// Enter accepts and Escape leaves the name as it was.
// A key held as the page opened types nothing until it has been let go.
void name_entry_key(World& world, const KeyPress& event);
// The program is ending on the page: an entry asked for is still made, under the name as it was.
void finish_pending_table_entry(World& world);
void draw_name_entry(const World& world, Picture& screen);
int name_entry_cursor_row(const World& world);
