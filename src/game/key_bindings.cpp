// The player's keys and pad buttons for each action, and keys.cfg that keeps them between runs.
#include "game/key_bindings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "core/files.h"
#include "core/setting_lines.h"

// The pad's defaults by the standard layout; its d-pad and left stick also steer and move in the
// menus whatever the bindings (game/controls.cpp).
const ActionInfo ACTIONS[ACTION_COUNT] = {
    {"thrust", "Thrust/Select", {KEY_X, {PAD_A, NO_BUTTON, NO_BUTTON}}},
    {"turn_left", "Turn left", {KEY_LEFT, {PAD_DPLEFT, NO_BUTTON, NO_BUTTON}}},
    {"turn_right", "Turn right", {KEY_RIGHT, {PAD_DPRIGHT, NO_BUTTON, NO_BUTTON}}},
    {"fine_turn", "Fine turn", {KEY_Z, {PAD_LEFTSHOULDER, NO_BUTTON, NO_BUTTON}}},
    {"bomb", "Bomb", {KEY_C, {PAD_RIGHTSHOULDER, NO_BUTTON, NO_BUTTON}}},
    {"pause", "Pause", {KEY_SPACE, {PAD_START, NO_BUTTON, NO_BUTTON}}},
    {"back", "Back", {KEY_ESCAPE, {PAD_B, NO_BUTTON, NO_BUTTON}}},
    {"menu_up", "Menu up", {KEY_UP, {PAD_DPUP, NO_BUTTON, NO_BUTTON}}},
    {"menu_down", "Menu down", {KEY_DOWN, {PAD_DPDOWN, NO_BUTTON, NO_BUTTON}}},
};

const char* const KEYS_FILE_NAME = "keys.cfg";

std::array<Binding, ACTION_COUNT> keyBindings;

namespace {

const char* const PAD_PREFIX = "pad_";

const char* const NEW_FILE_HEADER =
    "# Cliffhop's keys, kept between runs; the Controls page changes them.\n"
    "# action=key with the key's name (x, left, space, left ctrl ...); pad_action=buttons by their\n"
    "# standard names (pad_thrust=a, pad_bomb=rightshoulder,y: a, b, x, y, back, start, leftshoulder,\n"
    "# rightshoulder, leftstick, rightstick, dpup, dpdown, dpleft, dpright), or by the pad's own\n"
    "# numbers for a pad of no known layout (pad_thrust=15,13,10); none for no button.\n";

// Set when keys.cfg was there but could not be read: the player's file is not replaced.
bool leave_file_alone = false;

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The action a setting's name stands for, and whether it names the pad's buttons.
bool action_of(const std::string& setting, Action& action, bool& pad)
{
    const std::string name = lower(setting);
    pad = name.rfind(PAD_PREFIX, 0) == 0;
    const std::string bare = pad ? name.substr(4) : name;
    for (int a = 0; a < ACTION_COUNT; a++) {
        if (bare == ACTIONS[a].name) {
            action = static_cast<Action>(a);
            return true;
        }
    }
    return false;
}

const char* const NO_SUCH_BUTTON =
    "a pad button is a standard name (a, b, start, dpleft ...), a number from 0 to 31, or none";

// A standard button by its name, or a pad's own by its number ("15"); NO_BUTTON for neither.
int button_named(const std::string& part)
{
    const std::string name = lower(part);
    for (int b = 0; b < PAD_STANDARD_BUTTONS; b++)
        if (name == pad_button_name(b))
            return b;
    if (part.empty() || part.size() > 2)
        return NO_BUTTON;
    int n = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return NO_BUTTON;
        n = n * 10 + (c - '0');
    }
    return n < PAD_RAW_BUTTONS ? PAD_RAW + n : NO_BUTTON;
}

// "a", "15,13,10", "rightshoulder,y" or "none"; false for anything else, or for more buttons than an
// action holds.
bool parse_buttons(const std::string& value, std::array<int8_t, BUTTONS_PER_ACTION>& buttons, std::string& why)
{
    buttons.fill(NO_BUTTON);
    if (lower(value) == "none")
        return true;
    int count = 0;
    size_t at = 0;
    for (;;) {
        const size_t comma = value.find(',', at);
        const std::string part = trimmed(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        const int n = button_named(part);
        if (n == NO_BUTTON) {
            why = NO_SUCH_BUTTON;
            return false;
        }
        why = button_refusal(n);
        if (!why.empty())
            return false;
        if (count == BUTTONS_PER_ACTION) {
            why = "at most 3 buttons for an action";
            return false;
        }
        bool again = false;
        for (int i = 0; i < count; i++)
            again = again || buttons[static_cast<size_t>(i)] == n;
        if (!again)
            buttons[static_cast<size_t>(count++)] = static_cast<int8_t>(n);
        if (comma == std::string::npos)
            return true;
        at = comma + 1;
    }
}

bool has_button(const Binding& b, int button)
{
    for (int8_t x : b.buttons)
        if (x == button)
            return true;
    return false;
}

bool has_no_button(const Binding& b)
{
    for (int8_t x : b.buttons)
        if (x != NO_BUTTON)
            return false;
    return true;
}

// Gives the action exactly these buttons; each one leaves any other action that had it, and the
// actions left with none take the old buttons of this one (less those now taken).
Action set_buttons(Action action, const std::array<int8_t, BUTTONS_PER_ACTION>& buttons)
{
    const Binding old = keyBindings[static_cast<size_t>(action)];
    keyBindings[static_cast<size_t>(action)].buttons = buttons;
    Action gave = ACTION_COUNT;
    std::array<Action, ACTION_COUNT> left_bare{};
    int bare = 0;
    for (int a = 0; a < ACTION_COUNT; a++) {
        if (a == action)
            continue;
        Binding& other = keyBindings[static_cast<size_t>(a)];
        bool lost = false;
        for (int8_t& x : other.buttons) {
            if (x != NO_BUTTON && has_button(keyBindings[static_cast<size_t>(action)], x)) {
                x = NO_BUTTON;
                lost = true;
            }
        }
        if (!lost)
            continue;
        gave = static_cast<Action>(a);
        if (has_no_button(other))
            left_bare[bare++] = static_cast<Action>(a);
    }
    // Those left with none share the action's old buttons, one each in turn, so that no button is
    // ever doubled (the page takes one button at a time: then one action takes them all).
    int turn = 0;
    for (int8_t x : old.buttons) {
        if (bare == 0 || x == NO_BUTTON || has_button(keyBindings[static_cast<size_t>(action)], x))
            continue;
        Binding& other = keyBindings[static_cast<size_t>(left_bare[turn % bare])];
        for (int8_t& slot : other.buttons) {
            if (slot == NO_BUTTON) {
                slot = x;
                break;
            }
        }
        turn++;
    }
    // Buttons kept together at the front, so the page and the file show them in order.
    for (Binding& b : keyBindings) {
        std::array<int8_t, BUTTONS_PER_ACTION> packed;
        packed.fill(NO_BUTTON);
        int n = 0;
        for (int8_t x : b.buttons)
            if (x != NO_BUTTON)
                packed[static_cast<size_t>(n++)] = x;
        b.buttons = packed;
    }
    return gave;
}

std::string setting_line(Action action, bool pad)
{
    const Binding& b = keyBindings[static_cast<size_t>(action)];
    if (pad)
        return std::string(PAD_PREFIX) + ACTIONS[action].name + "=" + buttons_text(b);
    return std::string(ACTIONS[action].name) + "=" + key_text(b.key);
}

// The file's whole text when it is a regular file (none when there is none): 0, else why it
// cannot be read (EFBIG for one too large to be the game's).
int read_text(const std::string& path, std::string& text)
{
    const int err = read_file_whole(path, text, SETTING_FILE_LIMIT);
    struct stat st;
    return err == ENOENT && ::lstat(path.c_str(), &st) != 0 ? 0 : err;
}

}  // namespace

void key_bindings_defaults()
{
    for (int a = 0; a < ACTION_COUNT; a++)
        keyBindings[static_cast<size_t>(a)] = ACTIONS[a].defaults;
}

Action bind_key(Action action, Key key)
{
    const Key old = keyBindings[static_cast<size_t>(action)].key;
    for (int a = 0; a < ACTION_COUNT; a++) {
        if (a != action && keyBindings[static_cast<size_t>(a)].key == key) {
            keyBindings[static_cast<size_t>(a)].key = old;
            keyBindings[static_cast<size_t>(action)].key = key;
            return static_cast<Action>(a);
        }
    }
    keyBindings[static_cast<size_t>(action)].key = key;
    return ACTION_COUNT;
}

Action bind_button(Action action, int button)
{
    std::array<int8_t, BUTTONS_PER_ACTION> buttons;
    buttons.fill(NO_BUTTON);
    buttons[0] = static_cast<int8_t>(button);
    return set_buttons(action, buttons);
}

std::string key_refusal(Key key)
{
    if (key <= KEY_UNKNOWN || key >= KEY_COUNT)
        return "no such key";
    if (key == KEY_F11)
        return "f11 switches between full screen and window";
    // The keyboard library reports a lock key as held for as long as its lock is on.
    if (key == KEY_NUMLOCK || key == KEY_CAPSLOCK || key == KEY_SCROLLOCK)
        return "a lock key cannot be held like the others";
    return "";
}

std::string button_refusal(int button)
{
    if (pad_button_name(button).empty())
        return NO_SUCH_BUTTON;
    if (button == PAD_VOLUME_UP || button == PAD_VOLUME_DOWN)
        return "pad buttons 16 and 17 change the volume";
    return "";
}

std::string key_text(Key key)
{
    return key_name(key);
}

Key key_from_name(const std::string& name)
{
    const std::string wanted = lower(trimmed(name));
    if (wanted.empty())
        return KEY_UNKNOWN;
    for (int k = 1; k < KEY_COUNT; k++) {
        const std::string known = key_name(static_cast<Key>(k));
        if (known != "unknown key" && lower(known) == wanted)
            return static_cast<Key>(k);
    }
    return KEY_UNKNOWN;
}

std::string buttons_text(const Binding& binding, bool shortened)
{
    // The long standard names, as a page short of room shows them.
    static const struct {
        int8_t button;
        const char* shortName;
    } SHORT_NAMES[] = {{PAD_LEFTSHOULDER, "l-shldr"}, {PAD_RIGHTSHOULDER, "r-shldr"}, {PAD_LEFTSTICK, "l-stick"},
                       {PAD_RIGHTSTICK, "r-stick"}};
    std::string text;
    for (int8_t x : binding.buttons) {
        if (x == NO_BUTTON)
            continue;
        if (!text.empty())
            text += ",";
        const char* name = nullptr;
        for (const auto& n : SHORT_NAMES)
            if (shortened && n.button == x)
                name = n.shortName;
        text += name != nullptr ? std::string(name) : pad_button_name(x);
    }
    return text.empty() ? "none" : text;
}

std::vector<std::string> parse_key_bindings(const std::string& text, const std::string& file_name)
{
    std::vector<std::string> messages;
    // What the file asks for, the last line of each setting counting, and where.
    struct Asked {
        int line = 0;
        Key key = KEY_UNKNOWN;
        std::array<int8_t, BUTTONS_PER_ACTION> buttons = {NO_BUTTON, NO_BUTTON, NO_BUTTON};
    };
    std::array<Asked, ACTION_COUNT> keys{}, pads{};
    int number = 0;
    for (const std::string& raw : lines_of(text)) {
        number++;
        const std::string line = trimmed(raw);
        if (!is_setting_line(line))
            continue;
        const std::string where = file_name + ":" + std::to_string(number) + ": ";
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            messages.push_back(where + "not an action=key line (\"" + terminal_excerpt(line) + "\"), line ignored");
            continue;
        }
        const std::string setting = trimmed(line.substr(0, eq));
        const std::string value = trimmed(line.substr(eq + 1));
        Action action = ACTION_COUNT;
        bool pad = false;
        if (!action_of(setting, action, pad)) {
            messages.push_back(where + "unknown action \"" + terminal_excerpt(setting) + "\", line ignored");
            continue;
        }
        Asked asked;
        std::string why;
        if (pad) {
            parse_buttons(value, asked.buttons, why);
        } else {
            asked.key = key_from_name(value);
            why = asked.key == KEY_UNKNOWN ? "no key is named so" : key_refusal(asked.key);
        }
        if (!why.empty()) {
            messages.push_back(where + why + " (\"" + terminal_excerpt(value) + "\"), line ignored");
            continue;
        }
        Asked& slot = pad ? pads[static_cast<size_t>(action)] : keys[static_cast<size_t>(action)];
        if (slot.line != 0)
            messages.push_back(where + terminal_excerpt(setting) + " is set again (line " + std::to_string(slot.line) +
                               "), this line counts");
        asked.line = number;
        slot = asked;
    }

    // The settings go in in the order of their lines, each as the Controls page would make it: a
    // key or button another action had is swapped, never doubled.
    key_bindings_defaults();
    for (int line = 1; line <= number; line++) {
        for (int a = 0; a < ACTION_COUNT; a++) {
            if (keys[static_cast<size_t>(a)].line == line)
                bind_key(static_cast<Action>(a), keys[static_cast<size_t>(a)].key);
            if (pads[static_cast<size_t>(a)].line == line)
                set_buttons(static_cast<Action>(a), pads[static_cast<size_t>(a)].buttons);
        }
    }
    // An action that ended up without what the file (or the defaults) gave it is told of.
    for (int a = 0; a < ACTION_COUNT; a++) {
        const Binding& now = keyBindings[static_cast<size_t>(a)];
        const Asked& k = keys[static_cast<size_t>(a)];
        const Key wanted = k.line != 0 ? k.key : ACTIONS[a].defaults.key;
        if (now.key != wanted)
            messages.push_back(file_name + ": " + ACTIONS[a].name + " has " + key_text(now.key) + ", not " +
                               key_text(wanted) + ", which another action has");
        const Asked& p = pads[static_cast<size_t>(a)];
        Binding wanted_pad = ACTIONS[a].defaults;
        if (p.line != 0)
            wanted_pad.buttons = p.buttons;
        if (now.buttons != wanted_pad.buttons)
            messages.push_back(file_name + ": " + PAD_PREFIX + ACTIONS[a].name + " has " + buttons_text(now) +
                               ", not " + buttons_text(wanted_pad) + ": another action has a button of them");
    }
    return messages;
}

std::string key_bindings_text(const std::string& old_text)
{
    std::string text = old_text.empty() ? NEW_FILE_HEADER : "";
    std::array<bool, ACTION_COUNT> has_key{}, has_pad{};
    for (const std::string& raw : lines_of(old_text)) {
        const std::string line = trimmed(raw);
        const size_t eq = line.find('=');
        Action action = ACTION_COUNT;
        bool pad = false;
        if (!is_setting_line(line) || eq == std::string::npos || !action_of(trimmed(line.substr(0, eq)), action, pad)) {
            text += raw + "\n";
            continue;
        }
        bool& done = pad ? has_pad[static_cast<size_t>(action)] : has_key[static_cast<size_t>(action)];
        if (!done)
            text += setting_line(action, pad) + "\n";
        done = true;
    }
    for (int a = 0; a < ACTION_COUNT; a++) {
        if (!has_key[static_cast<size_t>(a)])
            text += setting_line(static_cast<Action>(a), false) + "\n";
        if (!has_pad[static_cast<size_t>(a)])
            text += setting_line(static_cast<Action>(a), true) + "\n";
    }
    return text;
}

void load_key_bindings(const std::string& path)
{
    key_bindings_defaults();
    std::string text;
    const int err = read_text(path, text);
    // A file read only in part is never written back: the player's later lines would be lost.
    leave_file_alone = err != 0;
    if (leave_file_alone) {
        std::fprintf(stderr, "Couldn't read %s%s: playing with the default keys and leaving the file as it is.\n",
                     path.c_str(),
                     err == EFBIG ? (" (larger than " + std::to_string(SETTING_FILE_LIMIT / 1024) + " KiB)").c_str() : "");
        return;
    }
    for (const std::string& message : parse_key_bindings(text, path))
        std::fprintf(stderr, "%s\n", message.c_str());
}

int save_key_bindings(const std::string& path)
{
    if (leave_file_alone)
        return 0;
    std::string old_text;
    if (read_text(path, old_text) != 0)
        return 0;
    const std::string text = key_bindings_text(old_text);
    const std::string temp = path + ".new";
    std::FILE* f = create_fresh_file(temp);
    if (f == nullptr)
        return 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = close_synced(f) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}
