// The player's keys and pad buttons for each action, and keys.cfg that keeps them between runs.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

// The actions a player can move to other keys, in the order the Controls page lists them. A new
// action is one more row here and in ACTIONS; the page, the file and the defaults follow.
enum Action : int32_t {
    ACTION_THRUST,      // thrust in play, select in the menus
    ACTION_TURN_LEFT,   // also Left in the menus
    ACTION_TURN_RIGHT,  // also Right in the menus
    ACTION_FINE_TURN,
    ACTION_BOMB,
    ACTION_PAUSE,       // pause and resume, end a replay
    ACTION_BACK,        // back out of a menu page; pauses and resumes too
    ACTION_MENU_UP,
    ACTION_MENU_DOWN,
    ACTION_COUNT
};

constexpr int BUTTONS_PER_ACTION = 3;
constexpr int8_t NO_BUTTON = -1;
// Every pad button the game numbers: the standard ones, then the pad's own from PAD_RAW on.
constexpr int PAD_BUTTON_LIMIT = PAD_RAW + PAD_RAW_BUTTONS;
// A pad's own buttons 16 and 17 always change the volume; every other button can be bound.
constexpr int PAD_VOLUME_UP = PAD_RAW + 16;
constexpr int PAD_VOLUME_DOWN = PAD_RAW + 17;

// One key, and up to three pad buttons (NO_BUTTON fills the rest; an action may have none): the
// pad's standard buttons (PAD_A ...), or a pad's own (PAD_RAW + n) for a pad of no known layout.
struct Binding {
    Key key;
    std::array<int8_t, BUTTONS_PER_ACTION> buttons;
};

struct ActionInfo {
    const char* name;    // in keys.cfg: "thrust", and "pad_thrust" for its buttons
    const char* label;   // on the Controls page
    Binding defaults;
};

extern const ActionInfo ACTIONS[ACTION_COUNT];
extern const char* const KEYS_FILE_NAME;   // "keys.cfg", in the player's folder

// The player's own, never part of a world or a replay: a replay holds control bytes, not keys.
extern std::array<Binding, ACTION_COUNT> keyBindings;

void key_bindings_defaults();
// Gives the action this key. An action that had it takes the action's old key in exchange, so no
// key ever steers two actions. Returns the action that gave it up, or ACTION_COUNT for none.
Action bind_key(Action action, Key key);
// Makes this button the action's only one. Another action that had it lets it go, and takes the
// action's old buttons when it is left with none. Returns the action that gave it up, if any.
Action bind_button(Action action, int button);
// Why a key or button cannot be bound (empty when it can).
std::string key_refusal(Key key);
std::string button_refusal(int button);

// The key's keys.cfg name, as the keyboard library names it ("x", "left", "left ctrl").
std::string key_text(Key key);
// The key named so (any case), or KEY_UNKNOWN.
Key key_from_name(const std::string& name);
// "a", "leftshoulder,15" (a pad's own buttons by their numbers), or "none" for an action without a
// button; shortened, the longest standard names give way to "l-shldr", "r-stick" ...
std::string buttons_text(const Binding& binding, bool shortened = false);

// Applies a keys.cfg text over the defaults. Blank lines and lines starting with "#" are skipped;
// every other line that cannot be used leaves the bindings as they were and gives one message,
// which names the file and the line.
std::vector<std::string> parse_key_bindings(const std::string& text, const std::string& file_name);
// The keys.cfg text holding the bindings in force: each action's first line takes its new value and
// later lines for it go; comments and lines the game does not know stay as they were; an action the
// text lacks is added at its end.
std::string key_bindings_text(const std::string& old_text);
// Start-up: the defaults, then the file if there is one; its messages go to standard error.
void load_key_bindings(const std::string& path);
// Writes the bindings in force through a synced temporary file beside it, so a crash never leaves
// half a file. 1 on success. A file that is there but could not be read is left alone (0).
int save_key_bindings(const std::string& path);
