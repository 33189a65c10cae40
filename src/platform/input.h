// Keys, the pad and the desktop's events, as the game reads them.
#pragma once
#include <cstdint>
#include <string>

// A key of the keyboard, numbered as SDL 1.2 numbers its keys (letters and digits are their
// lower-case characters); a platform whose keys are numbered otherwise maps its own onto these.
enum Key : int32_t {
    KEY_UNKNOWN = 0,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_CLEAR = 12,
    KEY_RETURN = 13,
    KEY_PAUSE = 19,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_0 = 48, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_A = 97, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_DELETE = 127,
    KEY_WORLD_0 = 160,   // to KEY_WORLD_0 + 95: the letters of other layouts, by their Latin-1 codes
    KEY_KP0 = 256, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4, KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9,
    KEY_KP_PERIOD = 266,
    KEY_KP_DIVIDE = 267,
    KEY_KP_MULTIPLY = 268,
    KEY_KP_MINUS = 269,
    KEY_KP_PLUS = 270,
    KEY_KP_ENTER = 271,
    KEY_KP_EQUALS = 272,
    KEY_UP = 273,
    KEY_DOWN = 274,
    KEY_RIGHT = 275,
    KEY_LEFT = 276,
    KEY_INSERT = 277,
    KEY_HOME = 278,
    KEY_END = 279,
    KEY_PAGEUP = 280,
    KEY_PAGEDOWN = 281,
    KEY_F1 = 282, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_F13, KEY_F14, KEY_F15,
    KEY_NUMLOCK = 300,
    KEY_CAPSLOCK = 301,
    KEY_SCROLLOCK = 302,
    KEY_RSHIFT = 303,
    KEY_LSHIFT = 304,
    KEY_RCTRL = 305,
    KEY_LCTRL = 306,
    KEY_RALT = 307,
    KEY_LALT = 308,
    KEY_RMETA = 309,
    KEY_LMETA = 310,
    KEY_LSUPER = 311,   // the keys with the maker's logo
    KEY_RSUPER = 312,
    KEY_MODE = 313,   // AltGr on many keyboards
    KEY_COMPOSE = 314,
    KEY_HELP = 315,
    KEY_PRINT = 316,
    KEY_SYSREQ = 317,
    KEY_BREAK = 318,
    KEY_MENU = 319,
    KEY_POWER = 320,
    KEY_EURO = 321,
    KEY_UNDO = 322,
    KEY_COUNT = 323,   // one past the highest key
};

// Whether the key is held, as of the last events taken from the queue.
bool key_held(Key key);
// Holds or lets go of a key in the state the game samples: for tests and tools that play the game
// through its real controls.
void set_key_held(Key key, bool down);
void release_all_keys();
// The key's name, the game's own on every platform ("x", "left", "space", "left ctrl", ";", "[4]");
// "unknown key" for a number that names no key.
std::string key_name(Key key);

// Pad 0, read from its state once per frame; without a pad every button reads as released. Its
// buttons are numbered two ways. A pad whose layout the platform knows has the standard buttons,
// named and numbered as SDL's game controllers name and number them: A is the lower of the four
// face buttons on any such pad. Any pad also has its own buttons by their numbers, from PAD_RAW on,
// for a pad whose layout nobody knows.
enum PadButton : int32_t {
    PAD_A, PAD_B, PAD_X, PAD_Y, PAD_BACK, PAD_GUIDE, PAD_START, PAD_LEFTSTICK, PAD_RIGHTSTICK,
    PAD_LEFTSHOULDER, PAD_RIGHTSHOULDER, PAD_DPUP, PAD_DPDOWN, PAD_DPLEFT, PAD_DPRIGHT,
    PAD_STANDARD_BUTTONS
};
constexpr int PAD_RAW = 32;           // the pad's own button n is PAD_RAW + n
constexpr int PAD_RAW_BUTTONS = 32;
constexpr uint8_t PAD_HAT_UP = 0x01;
constexpr uint8_t PAD_HAT_RIGHT = 0x02;
constexpr uint8_t PAD_HAT_DOWN = 0x04;
constexpr uint8_t PAD_HAT_LEFT = 0x08;
void open_pad();
void close_pad();
bool pad_attached();
bool pad_standard();          // whether the pad's standard buttons can be read
int pad_button(int button);   // 1 held, 0 released or no such button
uint8_t pad_hat();            // the PAD_HAT_ directions of the d-pad (or the first hat)
int16_t pad_axis(int axis);   // 0 without the axis; 0 and 1 are the (left) stick's
void update_pad();            // takes the pad's state for this frame
// "a", "leftshoulder", "dpleft" ... for a standard button, the number ("15") for a pad's own one;
// empty for neither.
std::string pad_button_name(int button);

// For the tests: a pad made in software with the standard layout, found as a pad plugged in is
// (at the next events taken). False where the platform cannot make one.
bool attach_virtual_pad();
void set_virtual_pad_button(int button, bool down);   // a standard button
void set_virtual_pad_axis(int axis, int16_t value);
void detach_virtual_pad();

// The desktop's events that the game acts on; anything else comes out as EVENT_OTHER.
enum EventKind : int32_t {
    EVENT_OTHER = 0,
    EVENT_QUIT,
    EVENT_KEY_DOWN,   // key, alt, text
    EVENT_RESIZE,     // width, height
    EVENT_EXPOSE,
    EVENT_FOCUS,      // gained; input (the keyboard focus changed) or shown (the window was (de)iconified)
};
struct Event {
    EventKind kind = EVENT_OTHER;
    Key key = KEY_UNKNOWN;
    bool alt = false;
    // The character the key types with the keyboard's layout and Shift (0 for none, or one
    // outside plain ASCII).
    char text = 0;
    int32_t width = 0, height = 0;
    bool gained = false;
    bool input = false;
    bool shown = false;
};
// Takes one event from the queue; false when there is none.
bool poll_event(Event& event);
// Puts an event on the queue, as the desktop would (for the tests).
bool push_event(const Event& event);
// Whether the window has the keyboard and is not minimised right now.
bool window_has_focus();
