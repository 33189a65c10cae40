// The names of keys and pad buttons: the game's own, the same whichever library reads the keyboard.
//
// keys.cfg and the Controls page speak these names. They are the ones SDL 1.2.15 gave, so a file
// written by any build of the game reads the same on every other (a library's own table would not
// do: the SDL 1.2-on-SDL 2 layer calls ";" ");", and SDL 2 names keys otherwise altogether).
#include "platform/input.h"

#include <array>

namespace {

struct KeyName {
    int32_t key;
    const char* name;
};

// Every key of the table that is not one of a numbered run (letters, digits, keypad digits,
// function keys, the "world" keys of other layouts' letters).
constexpr KeyName NAMED_KEYS[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"},
    {32, "space"}, {33, "!"}, {34, "\""}, {35, "#"}, {36, "$"}, {38, "&"}, {39, "'"}, {40, "("},
    {41, ")"}, {42, "*"}, {43, "+"}, {44, ","}, {45, "-"}, {46, "."}, {47, "/"}, {58, ":"},
    {59, ";"}, {60, "<"}, {61, "="}, {62, ">"}, {63, "?"}, {64, "@"}, {91, "["}, {92, "\\"},
    {93, "]"}, {94, "^"}, {95, "_"}, {96, "`"}, {127, "delete"},
    {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"}, {270, "[+]"}, {271, "enter"},
    {272, "equals"}, {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"},
    {278, "home"}, {279, "end"}, {280, "page up"}, {281, "page down"},
    {300, "numlock"}, {301, "caps lock"}, {302, "scroll lock"}, {303, "right shift"},
    {304, "left shift"}, {305, "right ctrl"}, {306, "left ctrl"}, {307, "right alt"},
    {308, "left alt"}, {309, "right meta"}, {310, "left meta"}, {311, "left super"},
    {312, "right super"}, {313, "alt gr"}, {314, "compose"}, {315, "help"}, {316, "print screen"},
    {317, "sys req"}, {318, "break"}, {319, "menu"}, {320, "power"}, {321, "euro"}, {322, "undo"},
};

const char* const PAD_BUTTON_NAMES[PAD_STANDARD_BUTTONS] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright",
};

}  // namespace

std::string key_name(Key key)
{
    if ((key >= KEY_A && key <= KEY_Z) || (key >= KEY_0 && key <= KEY_9))
        return std::string(1, static_cast<char>(key));
    if (key >= KEY_KP0 && key <= KEY_KP9)
        return "[" + std::string(1, static_cast<char>('0' + (key - KEY_KP0))) + "]";
    if (key >= KEY_F1 && key <= KEY_F15)
        return "f" + std::to_string(key - KEY_F1 + 1);
    if (key >= KEY_WORLD_0 && key <= KEY_WORLD_0 + 95)
        return "world " + std::to_string(key - KEY_WORLD_0);
    for (const KeyName& k : NAMED_KEYS)
        if (k.key == key)
            return k.name;
    return "unknown key";
}

std::string pad_button_name(int button)
{
    if (button >= 0 && button < PAD_STANDARD_BUTTONS)
        return PAD_BUTTON_NAMES[button];
    if (button >= PAD_RAW && button < PAD_RAW + PAD_RAW_BUTTONS)
        return std::to_string(button - PAD_RAW);
    return "";
}
