// Keys, the pad and the desktop's events on SDL 1.2, as the game reads them.
//
// The SDL 1.2-on-SDL 2 layer calls the keys with the maker's logo the meta keys; SDL 1.2 itself and
// SDL 2 call them the super keys, as the game does: on the layer they are swapped back.
//
// SDL 1.2 knows no pad's layout. The standard buttons are read where Linux puts them on the pads
// most drivers number as the Xbox pad is numbered (A, B, X, Y, the shoulders, Back, Start, the
// guide button, the sticks' buttons) and the d-pad from the first hat.
#include "platform/input.h"

#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/joystick.h"

static_assert(int{KEY_LEFT} == int{SDLK_LEFT} && int{KEY_F11} == int{SDLK_F11} && int{KEY_X} == int{SDLK_x} &&
                  int{KEY_KP9} == int{SDLK_KP9} && int{KEY_KP_MINUS} == int{SDLK_KP_MINUS} &&
                  int{KEY_CAPSLOCK} == int{SDLK_CAPSLOCK} && int{KEY_MODE} == int{SDLK_MODE} &&
                  int{KEY_KP_ENTER} == int{SDLK_KP_ENTER} && int{KEY_LALT} == int{SDLK_LALT} &&
                  int{KEY_RSUPER} == int{SDLK_RSUPER} && int{KEY_F1} == int{SDLK_F1} &&
                  int{KEY_WORLD_0} == int{SDLK_WORLD_0} && int{KEY_PAGEDOWN} == int{SDLK_PAGEDOWN} &&
                  int{KEY_UNDO} == int{SDLK_UNDO} && int{KEY_PAUSE} == int{SDLK_PAUSE} && int{KEY_COUNT} == int{SDLK_LAST},
              "the game's keys are numbered as SDL 1.2 numbers them");

namespace {

// Pad 0, or null when none is attached: every button then reads as released.
SDL_Joystick* pad = nullptr;

// The pad's own button that each standard button is, -1 for the d-pad's (read from the hat).
constexpr int STANDARD_AT[PAD_STANDARD_BUTTONS] = {0, 1, 2, 3, 6, 8, 7, 9, 10, 4, 5, -1, -1, -1, -1};
constexpr uint8_t DPAD_HAT[PAD_STANDARD_BUTTONS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PAD_HAT_UP, PAD_HAT_DOWN,
                                                    PAD_HAT_LEFT, PAD_HAT_RIGHT};


Uint8* key_state(int* count)
{
    return SDL_GetKeyState(count);
}

// The runtime's number for a key of the game's and the other way round: the same but for the
// logo keys on the layer.
int runtime_key(int key)
{
    static const bool meta_for_super = sdl_runtime().compat;
    if (!meta_for_super)
        return key;
    switch (key) {
    case KEY_LSUPER: return KEY_LMETA;
    case KEY_RSUPER: return KEY_RMETA;
    case KEY_LMETA: return KEY_LSUPER;
    case KEY_RMETA: return KEY_RSUPER;
    default: return key;
    }
}

// The keyboard's own translation when there is one; without it (a driver that gives none) the
// key's character, upper-case with Shift.
char typed_character(const SDL_keysym& key)
{
    if (key.unicode != 0)
        return key.unicode >= 32 && key.unicode < 127 ? static_cast<char>(key.unicode) : 0;
    if (key.sym < SDLK_SPACE || key.sym >= SDLK_DELETE)
        return 0;
    const char c = static_cast<char>(key.sym);
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    return shift && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool key_held(Key key)
{
    int count = 0;
    const Uint8* keys = key_state(&count);
    const int k = runtime_key(key);
    return k > 0 && k < count && keys[k] != 0;
}

void set_key_held(Key key, bool down)
{
    int count = 0;
    Uint8* keys = key_state(&count);
    const int k = runtime_key(key);
    if (k > 0 && k < count)
        keys[k] = down ? 1 : 0;
}

void release_all_keys()
{
    int count = 0;
    Uint8* keys = key_state(&count);
    for (int i = 0; i < count; i++)
        keys[i] = 0;
}

void open_pad()
{
    pad = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    // The pad is read from its state, which the main loop updates once per frame: a stick's stream
    // of axis events must not crowd the queue that is read one event per frame. Nor must the mouse.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
}

void close_pad()
{
    // SDL_Quit closes it with the rest.
    pad = nullptr;
}

bool pad_attached()
{
    return pad != nullptr;
}

bool pad_standard()
{
    return pad != nullptr;
}

int pad_button(int button)
{
    if (button >= 0 && button < PAD_STANDARD_BUTTONS) {
        const int at = STANDARD_AT[button];
        return at >= 0 ? joystick_button(pad, at) : (pad_hat() & DPAD_HAT[button]) != 0 ? 1 : 0;
    }
    return button >= PAD_RAW && button < PAD_RAW + PAD_RAW_BUTTONS ? joystick_button(pad, button - PAD_RAW) : 0;
}

uint8_t pad_hat()
{
    return joystick_hat(pad);
}

int16_t pad_axis(int axis)
{
    return joystick_axis(pad, axis);
}

void update_pad()
{
    // Only with a pad open: without one SDL may have no joystick list to walk.
    if (pad != nullptr)
        SDL_JoystickUpdate();
}

// SDL 1.2 makes no pads in software.
bool attach_virtual_pad()
{
    return false;
}
void set_virtual_pad_button(int, bool) {}
void set_virtual_pad_axis(int, int16_t) {}
void detach_virtual_pad() {}

bool poll_event(Event& event)
{
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    event = Event{};
    switch (e.type) {
    case SDL_QUIT:
        event.kind = EVENT_QUIT;
        break;
    case SDL_KEYDOWN:
        event.kind = EVENT_KEY_DOWN;
        event.key = static_cast<Key>(runtime_key(e.key.keysym.sym));
        event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        event.text = typed_character(e.key.keysym);
        break;
    case SDL_VIDEORESIZE:
        event.kind = EVENT_RESIZE;
        event.width = e.resize.w;
        event.height = e.resize.h;
        break;
    case SDL_VIDEOEXPOSE:
        event.kind = EVENT_EXPOSE;
        break;
    case SDL_ACTIVEEVENT:
        event.kind = EVENT_FOCUS;
        event.gained = e.active.gain != 0;
        event.input = (e.active.state & SDL_APPINPUTFOCUS) != 0;
        event.shown = (e.active.state & SDL_APPACTIVE) != 0;
        break;
    default:
        break;
    }
    return true;
}

bool push_event(const Event& event)
{
    SDL_Event e{};
    switch (event.kind) {
    case EVENT_QUIT:
        e.type = SDL_QUIT;
        break;
    case EVENT_KEY_DOWN:
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = static_cast<SDLKey>(runtime_key(event.key));
        e.key.keysym.mod = event.alt ? KMOD_LALT : KMOD_NONE;
        e.key.keysym.unicode = static_cast<Uint16>(static_cast<unsigned char>(event.text));
        break;
    case EVENT_RESIZE:
        e.type = SDL_VIDEORESIZE;
        e.resize.w = event.width;
        e.resize.h = event.height;
        break;
    case EVENT_EXPOSE:
        e.type = SDL_VIDEOEXPOSE;
        break;
    case EVENT_FOCUS:
        e.type = SDL_ACTIVEEVENT;
        e.active.gain = event.gained ? 1 : 0;
        e.active.state = static_cast<Uint8>((event.input ? SDL_APPINPUTFOCUS : 0) | (event.shown ? SDL_APPACTIVE : 0));
        break;
    default:
        e.type = SDL_USEREVENT;
        break;
    }
    return SDL_PushEvent(&e) == 0;
}

bool window_has_focus()
{
    const Uint8 now = SDL_GetAppState();
    return (now & SDL_APPINPUTFOCUS) != 0 && (now & SDL_APPACTIVE) != 0;
}
