// STUB: to be written.
#include "menu/name_entry.h"

const NameKey name_keys[30] = {};
int32_t nameCell;
int32_t nameLength;
void enter_name_entry() {}
void name_entry_step() {}
void draw_name_entry() {}
