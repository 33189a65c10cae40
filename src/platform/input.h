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
    KEY_RETURN = 13,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_0 = 48, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_A = 97, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_DELETE = 127,
    KEY_KP0 = 256, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4, KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9,
    KEY_KP_MINUS = 269,
    KEY_KP_ENTER = 271,
    KEY_UP = 273,
    KEY_DOWN = 274,
    KEY_RIGHT = 275,
    KEY_LEFT = 276,
    KEY_HOME = 278,
    KEY_END = 279,
    KEY_F11 = 292,
    KEY_NUMLOCK = 300,
    KEY_CAPSLOCK = 301,
    KEY_SCROLLOCK = 302,
    KEY_RSHIFT = 303,
    KEY_LSHIFT = 304,
    KEY_RCTRL = 305,
    KEY_LCTRL = 306,
    KEY_RALT = 307,
    KEY_LALT = 308,
    KEY_MODE = 313,   // AltGr on many keyboards
    KEY_COUNT = 323,   // one past the highest key
};

// Whether the key is held, as of the last events taken from the queue.
bool key_held(Key key);
// Holds or lets go of a key in the state the game samples: for tests and tools that play the game
// through its real controls.
void set_key_held(Key key, bool down);
void release_all_keys();
// The key's name as the keyboard library gives it ("x", "left", "space", "left ctrl"); "unknown
// key" for a number it has no name for.
std::string key_name(Key key);

// Pad 0, read from its state once per frame; without a pad every button reads as released.
constexpr uint8_t PAD_HAT_UP = 0x01;
constexpr uint8_t PAD_HAT_RIGHT = 0x02;
constexpr uint8_t PAD_HAT_DOWN = 0x04;
constexpr uint8_t PAD_HAT_LEFT = 0x08;
void open_pad();
void close_pad();
bool pad_attached();
int pad_button(int button);   // 1 held, 0 released or no such button
uint8_t pad_hat();            // the PAD_HAT_ directions of the first hat
int16_t pad_axis(int axis);   // 0 without the axis
void update_pad();            // takes the pad's state for this frame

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
