// Key names as the screens show them: whole, or by a short form when a line would not fit.
#include "game/key_labels.h"

#include <cstring>

#include "render/surface.h"

namespace {

struct Abbreviation {
    const char* whole;
    const char* shortened;
};

// Single keys whose names are long words; a key of two words named by its side is shortened by rule.
const Abbreviation ABBREVIATIONS[] = {
    {"print screen", "prt sc"}, {"page up", "pg up"}, {"page down", "pg dn"}, {"backspace", "bksp"},
    {"escape", "esc"},          {"delete", "del"},    {"insert", "ins"},      {"scroll lock", "scr lk"},
    {"caps lock", "caps"},      {"numlock", "num"},   {"compose", "comp"},    {"sys req", "sysrq"},
    {"keypad enter", "kp ent"}, {"unknown key", "?"},
};

void copy_into(char (&out)[KEY_LABEL_BYTES], const std::string& text)
{
    std::strncpy(out, text.c_str(), KEY_LABEL_BYTES - 1);
    out[KEY_LABEL_BYTES - 1] = '\0';
}

}  // namespace

std::string key_short_text(Key key)
{
    const std::string whole = key_text(key);
    for (const Abbreviation& a : ABBREVIATIONS)
        if (whole == a.whole)
            return a.shortened;
    for (const char* side : {"left ", "right "}) {
        const size_t n = std::strlen(side);
        if (whole.size() > n && whole.compare(0, n, side) == 0)
            return std::string(1, side[0]) + "-" + whole.substr(n);
    }
    return whole;
}

void key_label_into(char (&out)[KEY_LABEL_BYTES], Key key, bool shortened)
{
    copy_into(out, shortened ? key_short_text(key) : key_text(key));
}

KeyLabels key_labels(bool shortened)
{
    KeyLabels k;
    for (int a = 0; a < ACTION_COUNT; a++)
        key_label_into(k.of[a], keyBindings[static_cast<size_t>(a)].key, shortened);
    return k;
}

int fit_key_line(char* out, size_t size, int width, KeyLineComposer compose)
{
    int w = 0, h = 0;
    compose(out, size, false);
    text_size(out, &w, &h);
    if (w <= width)
        return w;
    compose(out, size, true);
    text_size(out, &w, &h);
    return w;
}
