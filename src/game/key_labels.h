// Key names as the screens show them: whole, or by a short form when a line would not fit.
#pragma once
#include <cstddef>
#include <string>

#include "game/key_bindings.h"

// The short form of a key's name: "left"/"right" before a key's name become "l-"/"r-" ("r-super"),
// and the long names of single keys give way to their usual abbreviations ("prt sc", "pg dn",
// "esc"). Names already short stay as they are.
std::string key_short_text(Key key);

// The name of each action's key in force, whole or short: composed into place, so that a page on
// the screen allocates nothing for it.
constexpr size_t KEY_LABEL_BYTES = 24;
struct KeyLabels {
    char of[ACTION_COUNT][KEY_LABEL_BYTES];
    const char* operator[](Action a) const { return of[a]; }
};
KeyLabels key_labels(bool shortened);
// One key, whole or short, into `out`.
void key_label_into(char (&out)[KEY_LABEL_BYTES], Key key, bool shortened);

// Composes a line that names keys: first with the whole names; when that is wider than `width`
// pixels, again with the short ones. The line is in `out`; returns its width.
using KeyLineComposer = void (*)(char* out, size_t size, bool shortened);
int fit_key_line(char* out, size_t size, int width, KeyLineComposer compose);
