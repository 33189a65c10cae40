// Keys, the pad and the desktop's events, as the game reads them.
#include "platform/input.h"

#include <SDL.h>

static_assert(int{KEY_LEFT} == int{SDLK_LEFT} && int{KEY_F11} == int{SDLK_F11} && int{KEY_X} == int{SDLK_x} &&
                  int{KEY_KP9} == int{SDLK_KP9} && int{KEY_KP_MINUS} == int{SDLK_KP_MINUS} &&
                  int{KEY_CAPSLOCK} == int{SDLK_CAPSLOCK} && int{KEY_MODE} == int{SDLK_MODE} &&
                  int{KEY_KP_ENTER} == int{SDLK_KP_ENTER} && int{KEY_LALT} == int{SDLK_LALT} &&
                  int{KEY_COUNT} == int{SDLK_LAST},
              "the game's keys are numbered as SDL 1.2 numbers them");

namespace {

// Pad 0, or null when none is attached: every button then reads as released.
SDL_Joystick* pad = nullptr;

Uint8* key_state(int* count)
{
    return SDL_GetKeyState(count);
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
    return key > 0 && key < count && keys[key] != 0;
}

void set_key_held(Key key, bool down)
{
    int count = 0;
    Uint8* keys = key_state(&count);
    if (key > 0 && key < count)
        keys[key] = down ? 1 : 0;
}

void release_all_keys()
{
    int count = 0;
    Uint8* keys = key_state(&count);
    for (int i = 0; i < count; i++)
        keys[i] = 0;
}

std::string key_name(Key key)
{
    if (key <= 0 || key >= KEY_COUNT)
        return "unknown key";
    // The names are SDL's own table, filled when the video starts.
    const char* name = SDL_GetKeyName(static_cast<SDLKey>(key));
    return name != nullptr ? name : "unknown key";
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

int pad_button(int button)
{
    if (pad == nullptr || button < 0 || button >= SDL_JoystickNumButtons(pad))
        return 0;
    return SDL_JoystickGetButton(pad, button) ? 1 : 0;
}

uint8_t pad_hat()
{
    if (pad == nullptr || SDL_JoystickNumHats(pad) < 1)
        return 0;
    return SDL_JoystickGetHat(pad, 0);
}

int16_t pad_axis(int axis)
{
    if (pad == nullptr || axis < 0 || axis >= SDL_JoystickNumAxes(pad))
        return 0;
    return SDL_JoystickGetAxis(pad, axis);
}

void update_pad()
{
    // Only with a pad open: without one SDL may have no joystick list to walk.
    if (pad != nullptr)
        SDL_JoystickUpdate();
}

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
        event.key = static_cast<Key>(e.key.keysym.sym);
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
        e.key.keysym.sym = static_cast<SDLKey>(event.key);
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
