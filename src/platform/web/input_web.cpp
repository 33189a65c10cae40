// Keys, the pad and the page's events, as the game reads them: the browser's keys mapped onto the game's.
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <emscripten.h>

namespace {

std::array<uint8_t, KEY_COUNT> held = {};
std::deque<Event> queue;
bool page_has_focus = true;

// The game's key for a browser key code (KeyboardEvent.keyCode) and location (1 left, 2 right,
// 3 the keypad).
Key key_of_browser(int code, int location)
{
    if (code >= 'A' && code <= 'Z')
        return static_cast<Key>(code - 'A' + KEY_A);
    if (code >= '0' && code <= '9')
        return static_cast<Key>(code - '0' + KEY_0);
    if (code >= 96 && code <= 105)
        return static_cast<Key>(code - 96 + KEY_KP0);
    switch (code) {
    case 8: return KEY_BACKSPACE;
    case 9: return KEY_TAB;
    case 13: return location == 3 ? KEY_KP_ENTER : KEY_RETURN;
    case 27: return KEY_ESCAPE;
    case 32: return KEY_SPACE;
    case 37: return KEY_LEFT;
    case 38: return KEY_UP;
    case 39: return KEY_RIGHT;
    case 40: return KEY_DOWN;
    case 46: return KEY_DELETE;
    case 188: return KEY_COMMA;
    case 190: return KEY_PERIOD;
    case 36: return KEY_HOME;
    case 35: return KEY_END;
    case 109: return KEY_KP_MINUS;
    case 144: return KEY_NUMLOCK;
    case 20: return KEY_CAPSLOCK;
    case 145: return KEY_SCROLLOCK;
    case 225: return KEY_MODE;
    case 173:
    case 189: return KEY_MINUS;
    case 122: return KEY_F11;
    case 16: return location == 2 ? KEY_RSHIFT : KEY_LSHIFT;
    case 17: return location == 2 ? KEY_RCTRL : KEY_LCTRL;
    case 18: return location == 2 ? KEY_RALT : KEY_LALT;
    default: return KEY_UNKNOWN;
    }
}

}  // namespace

// Called by the page for every key going down or up; 1 when the key is one of the game's (the page
// then keeps the browser from acting on it too).
// `text` is the character the key types (KeyboardEvent.key when that is one printable ASCII
// character), or 0.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key(int code, int location, int down, int alt, int text)
{
    const Key key = key_of_browser(code, location);
    if (key == KEY_UNKNOWN)
        return 0;
    held[static_cast<size_t>(key)] = down != 0 ? 1 : 0;
    if (down != 0) {
        Event e;
        e.kind = EVENT_KEY_DOWN;
        e.key = key;
        e.alt = alt != 0;
        e.text = text >= 32 && text < 127 ? static_cast<char>(text) : 0;
        queue.push_back(e);
    }
    return 1;
}

// The page lost or got the focus (another tab, another window): play pauses as on the desktop.
extern "C" EMSCRIPTEN_KEEPALIVE void web_focus(int gained)
{
    page_has_focus = gained != 0;
    if (!page_has_focus)
        held.fill(0);
    Event e;
    e.kind = EVENT_FOCUS;
    e.gained = page_has_focus;
    e.input = true;
    e.shown = true;
    queue.push_back(e);
}

bool key_held(Key key)
{
    return key > 0 && key < KEY_COUNT && held[static_cast<size_t>(key)] != 0;
}

void set_key_held(Key key, bool down)
{
    if (key > 0 && key < KEY_COUNT)
        held[static_cast<size_t>(key)] = down ? 1 : 0;
}

void release_all_keys()
{
    held.fill(0);
}

// The browser's first gamepad, as the page reads it every repaint (the Gamepad API's standard
// mapping), in the game's standard button numbers (SDL's game controllers'): a 0, b 1, x 2, y 3,
// back 4, guide 5, start 6, the sticks' buttons 7 and 8, the shoulders 9 and 10, the d-pad up 11,
// down 12, left 13, right 14; the d-pad is the hat as well, as a joystick's d-pad is. A pad the
// browser cannot map hands over its own button numbers, read as the pad's own (PAD_RAW on).
namespace {
struct PadState {
    bool there = false;
    bool standard = false;   // else the buttons are the pad's own numbers
    uint32_t buttons = 0;
    int16_t x = 0, y = 0;
};
PadState pad_now, pad_frame;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_pad(int connected, int buttons, int axis_x, int axis_y)
{
    pad_now.there = connected != 0;
    pad_now.standard = connected == 1;
    pad_now.buttons = connected != 0 ? static_cast<uint32_t>(buttons) : 0;
    pad_now.x = static_cast<int16_t>(std::clamp(axis_x, -32768, 32767));
    pad_now.y = static_cast<int16_t>(std::clamp(axis_y, -32768, 32767));
}

void open_pad() {}
void close_pad() {}

bool pad_attached()
{
    return pad_frame.there;
}

bool pad_standard()
{
    return pad_frame.there && pad_frame.standard;
}

int pad_button(int button)
{
    const int bit = pad_frame.standard ? (button < PAD_STANDARD_BUTTONS ? button : -1)
                                       : (button >= PAD_RAW ? button - PAD_RAW : -1);
    return bit >= 0 && bit < 32 && (pad_frame.buttons >> bit & 1u) != 0 ? 1 : 0;
}

uint8_t pad_hat()
{
    if (!pad_frame.standard)
        return 0;
    const uint32_t b = pad_frame.buttons;
    return static_cast<uint8_t>(((b >> 11 & 1u) != 0 ? PAD_HAT_UP : 0) | ((b >> 12 & 1u) != 0 ? PAD_HAT_DOWN : 0) |
                                ((b >> 13 & 1u) != 0 ? PAD_HAT_LEFT : 0) | ((b >> 14 & 1u) != 0 ? PAD_HAT_RIGHT : 0));
}

int16_t pad_axis(int axis)
{
    return axis == 0 ? pad_frame.x : axis == 1 ? pad_frame.y : 0;
}

void update_pad()
{
    pad_frame = pad_now;
}

// No pad made in software in a page: the tests press a page's pad through the browser.
bool attach_virtual_pad() { return false; }
void set_virtual_pad_button(int, bool) {}
void set_virtual_pad_axis(int, int16_t) {}
void detach_virtual_pad() {}

bool poll_event(Event& event)
{
    if (queue.empty())
        return false;
    event = queue.front();
    queue.pop_front();
    return true;
}

bool push_event(const Event& event)
{
    queue.push_back(event);
    return true;
}

bool window_has_focus()
{
    return page_has_focus;
}
