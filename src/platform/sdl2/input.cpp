// Keys, the pad and the desktop's events on SDL 2, as the game reads them: SDL 2's keys mapped onto the game's.
//
// The game numbers its keys as SDL 1.2 did. SDL 2's key codes are the same for the keys that type a
// character (the layout's own: "a" is where the layout has it) and are mapped here for the rest;
// whether a key is held is read from the keyboard's state at its place on the keyboard, as SDL 2
// keeps it. A pad whose layout SDL knows (its controller database, or its own guess for a pad
// plugged in) is read by its standard buttons; any pad also by its own button numbers.
#include "platform/input.h"

#include <array>
#include <SDL.h>

#include "platform/sdl/joystick.h"

namespace {

struct KeyCode {
    SDL_Keycode code;
    Key key;
};

// The keys whose SDL 2 code is not the game's number. Characters (below 128, and the letters of
// other layouts from 160 to 255) are the same in both.
constexpr KeyCode OTHER_KEYS[] = {
    {SDLK_KP_0, KEY_KP0}, {SDLK_KP_1, KEY_KP1}, {SDLK_KP_2, KEY_KP2}, {SDLK_KP_3, KEY_KP3},
    {SDLK_KP_4, KEY_KP4}, {SDLK_KP_5, KEY_KP5}, {SDLK_KP_6, KEY_KP6}, {SDLK_KP_7, KEY_KP7},
    {SDLK_KP_8, KEY_KP8}, {SDLK_KP_9, KEY_KP9},
    {SDLK_KP_PERIOD, KEY_KP_PERIOD}, {SDLK_KP_DIVIDE, KEY_KP_DIVIDE},
    {SDLK_KP_MULTIPLY, KEY_KP_MULTIPLY}, {SDLK_KP_MINUS, KEY_KP_MINUS},
    {SDLK_KP_PLUS, KEY_KP_PLUS}, {SDLK_KP_ENTER, KEY_KP_ENTER},
    {SDLK_KP_EQUALS, KEY_KP_EQUALS},
    {SDLK_UP, KEY_UP}, {SDLK_DOWN, KEY_DOWN}, {SDLK_RIGHT, KEY_RIGHT}, {SDLK_LEFT, KEY_LEFT},
    {SDLK_INSERT, KEY_INSERT}, {SDLK_HOME, KEY_HOME}, {SDLK_END, KEY_END},
    {SDLK_PAGEUP, KEY_PAGEUP}, {SDLK_PAGEDOWN, KEY_PAGEDOWN},
    {SDLK_F1, KEY_F1}, {SDLK_F2, KEY_F2}, {SDLK_F3, KEY_F3},
    {SDLK_F4, KEY_F4}, {SDLK_F5, KEY_F5}, {SDLK_F6, KEY_F6},
    {SDLK_F7, KEY_F7}, {SDLK_F8, KEY_F8}, {SDLK_F9, KEY_F9},
    {SDLK_F10, KEY_F10}, {SDLK_F11, KEY_F11}, {SDLK_F12, KEY_F12},
    {SDLK_F13, KEY_F13}, {SDLK_F14, KEY_F14}, {SDLK_F15, KEY_F15},
    {SDLK_NUMLOCKCLEAR, KEY_NUMLOCK}, {SDLK_CAPSLOCK, KEY_CAPSLOCK}, {SDLK_SCROLLLOCK, KEY_SCROLLOCK},
    {SDLK_RSHIFT, KEY_RSHIFT}, {SDLK_LSHIFT, KEY_LSHIFT}, {SDLK_RCTRL, KEY_RCTRL}, {SDLK_LCTRL, KEY_LCTRL},
    {SDLK_RALT, KEY_RALT}, {SDLK_LALT, KEY_LALT},
    // The keys with the maker's logo, Super to X11, which SDL 1.2 named so.
    {SDLK_LGUI, KEY_LSUPER}, {SDLK_RGUI, KEY_RSUPER},
    {SDLK_MODE, KEY_MODE}, {SDLK_HELP, KEY_HELP}, {SDLK_PRINTSCREEN, KEY_PRINT},
    {SDLK_SYSREQ, KEY_SYSREQ}, {SDLK_PAUSE, KEY_PAUSE},
    {SDLK_CLEAR, KEY_CLEAR}, {SDLK_APPLICATION, KEY_MENU},
    {SDLK_MENU, KEY_MENU}, {SDLK_POWER, KEY_POWER}, {0x20AC, KEY_EURO},
    {SDLK_UNDO, KEY_UNDO},
};

Key key_of(SDL_Keycode code)
{
    if ((code > 0 && code < 128) || (code >= 160 && code <= 255))
        return static_cast<Key>(code);
    for (const KeyCode& k : OTHER_KEYS)
        if (k.code == code)
            return k.key;
    return KEY_UNKNOWN;
}

SDL_Keycode code_of(Key key)
{
    if ((key > 0 && key < 128) || (key >= 160 && key <= 255))
        return static_cast<SDL_Keycode>(key);
    for (const KeyCode& k : OTHER_KEYS)
        if (k.key == key)
            return k.code;
    return SDLK_UNKNOWN;
}

// Where each of the game's keys is on the keyboard with the layout in use.
std::array<SDL_Scancode, KEY_COUNT> place_of = {};
bool places_known = false;
// Keys held by set_key_held (the tests' and tools' hands on the keyboard).
std::array<uint8_t, KEY_COUNT> held_by_hand = {};

void learn_places()
{
    for (int k = 0; k < KEY_COUNT; k++) {
        const SDL_Keycode code = code_of(static_cast<Key>(k));
        place_of[static_cast<size_t>(k)] = code != SDLK_UNKNOWN ? SDL_GetScancodeFromKey(code) : SDL_SCANCODE_UNKNOWN;
    }
    places_known = true;
}

// Pad 0: a game controller when SDL knows its layout, else a joystick; none when both are null.
SDL_GameController* controller = nullptr;
SDL_Joystick* joystick = nullptr;
SDL_JoystickID pad_id = -1;
// The tests' pad made in software.
SDL_Joystick* virtual_pad = nullptr;
int virtual_index = -1;

void take_pad(int index)
{
    if (SDL_IsGameController(index)) {
        controller = SDL_GameControllerOpen(index);
        joystick = controller != nullptr ? SDL_GameControllerGetJoystick(controller) : nullptr;
    }
    if (joystick == nullptr)
        joystick = SDL_JoystickOpen(index);
    pad_id = joystick != nullptr ? SDL_JoystickInstanceID(joystick) : -1;
}

void let_go_of_pad()
{
    if (controller != nullptr)
        SDL_GameControllerClose(controller);
    else if (joystick != nullptr)
        SDL_JoystickClose(joystick);
    controller = nullptr;
    joystick = nullptr;
    pad_id = -1;
}

// The first pad attached, if none is taken yet.
void take_first_pad()
{
    for (int i = 0; joystick == nullptr && i < SDL_NumJoysticks(); i++)
        take_pad(i);
}

// The text a key typed comes as an event of its own straight after the key's: it is taken with it.
char typed_character()
{
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || next.type != SDL_TEXTINPUT)
        return 0;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    const unsigned char c = static_cast<unsigned char>(next.text.text[0]);
    return c >= 32 && c < 127 && next.text.text[1] == '\0' ? static_cast<char>(c) : 0;
}

bool headless()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && SDL_strcmp(driver, "dummy") == 0;
}

}  // namespace

bool key_held(Key key)
{
    if (key <= 0 || key >= KEY_COUNT)
        return false;
    if (held_by_hand[static_cast<size_t>(key)] != 0)
        return true;
    if (!places_known)
        learn_places();
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const SDL_Scancode place = place_of[static_cast<size_t>(key)];
    return place != SDL_SCANCODE_UNKNOWN && place < count && state[place] != 0;
}

void set_key_held(Key key, bool down)
{
    if (key > 0 && key < KEY_COUNT)
        held_by_hand[static_cast<size_t>(key)] = down ? 1 : 0;
}

void release_all_keys()
{
    held_by_hand.fill(0);
}

void open_pad()
{
    // The pad is read from its state, which SDL keeps up to date as the events are taken: a stick's
    // stream of axis events must not crowd the queue that is read one event per frame. Nor must
    // the mouse. Only a pad coming and going is an event the game takes.
    for (Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,
                        SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP,
                        SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED, SDL_CONTROLLERDEVICEREMAPPED,
                        SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION, SDL_CONTROLLERTOUCHPADUP,
                        SDL_CONTROLLERSENSORUPDATE, SDL_JOYBATTERYUPDATED, SDL_MOUSEMOTION})
        SDL_EventState(type, SDL_IGNORE);
    take_first_pad();
}

void close_pad()
{
    let_go_of_pad();
    if (virtual_pad != nullptr)
        detach_virtual_pad();
}

bool pad_attached()
{
    return joystick != nullptr;
}

bool pad_standard()
{
    return controller != nullptr;
}

int pad_button(int button)
{
    if (button >= 0 && button < PAD_STANDARD_BUTTONS)
        return controller != nullptr &&
                       SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button)) != 0
                   ? 1
                   : 0;
    return button >= PAD_RAW && button < PAD_RAW + PAD_RAW_BUTTONS ? joystick_button(joystick, button - PAD_RAW) : 0;
}

uint8_t pad_hat()
{
    if (controller != nullptr) {
        uint8_t hat = 0;
        hat |= pad_button(PAD_DPUP) != 0 ? PAD_HAT_UP : 0;
        hat |= pad_button(PAD_DPRIGHT) != 0 ? PAD_HAT_RIGHT : 0;
        hat |= pad_button(PAD_DPDOWN) != 0 ? PAD_HAT_DOWN : 0;
        hat |= pad_button(PAD_DPLEFT) != 0 ? PAD_HAT_LEFT : 0;
        return hat;
    }
    return joystick_hat(joystick);
}

int16_t pad_axis(int axis)
{
    // A controller's axes in SDL's order: the left stick's x and y first, as a joystick's usually are.
    if (controller != nullptr)
        return axis >= 0 && axis < SDL_CONTROLLER_AXIS_MAX
                   ? SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis))
                   : 0;
    return joystick_axis(joystick, axis);
}

void update_pad()
{
    if (joystick != nullptr)
        SDL_JoystickUpdate();
}

bool attach_virtual_pad()
{
    if (virtual_pad != nullptr)
        return true;
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = PAD_STANDARD_BUTTONS;
    d.name = "Cliffhop test pad";
    virtual_index = SDL_JoystickAttachVirtualEx(&d);
    if (virtual_index < 0)
        return false;
    // Nobody's hands on the keyboard give the test's window the focus, and a pad is read only
    // while the window has it, unless asked otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    virtual_pad = SDL_JoystickOpen(virtual_index);
    return virtual_pad != nullptr;
}

void set_virtual_pad_button(int button, bool down)
{
    if (virtual_pad != nullptr)
        SDL_JoystickSetVirtualButton(virtual_pad, button, down ? 1 : 0);
}

void set_virtual_pad_axis(int axis, int16_t value)
{
    if (virtual_pad != nullptr)
        SDL_JoystickSetVirtualAxis(virtual_pad, axis, value);
}

void detach_virtual_pad()
{
    if (virtual_pad == nullptr)
        return;
    SDL_JoystickClose(virtual_pad);
    virtual_pad = nullptr;
    SDL_JoystickDetachVirtual(virtual_index);
    virtual_index = -1;
}

namespace {

// The event as the game knows it; EVENT_OTHER for what it does not act on, after any work of the
// platform's own (a pad plugged in, a new keyboard layout).
Event translated(const SDL_Event& e)
{
    Event event;
    switch (e.type) {
    case SDL_QUIT:
        event.kind = EVENT_QUIT;
        break;
    case SDL_KEYDOWN: {
        // A key held down repeats in SDL 2; the game takes the first press only, as on SDL 1.2.
        const char text = typed_character();
        if (e.key.repeat != 0)
            break;
        event.kind = EVENT_KEY_DOWN;
        event.key = key_of(e.key.keysym.sym);
        event.text = text;
        // AltGr, which is the right Alt to SDL 2, types on many layouts: only one that typed
        // nothing counts as Alt.
        event.alt = (e.key.keysym.mod & KMOD_LALT) != 0 || ((e.key.keysym.mod & KMOD_RALT) != 0 && text == 0);
        break;
    }
    case SDL_KEYMAPCHANGED:
        places_known = false;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.kind = EVENT_RESIZE;
            event.width = e.window.data1;
            event.height = e.window.data2;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            event.kind = EVENT_EXPOSE;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = EVENT_FOCUS;
            event.input = true;
            event.gained = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            event.kind = EVENT_FOCUS;
            event.shown = true;
            event.gained = e.window.event == SDL_WINDOWEVENT_RESTORED;
            break;
        default:
            break;
        }
        break;
    case SDL_JOYDEVICEADDED:
        // A pad plugged in while none is taken is taken at once.
        if (joystick == nullptr)
            take_pad(e.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        if (e.jdevice.which == pad_id) {
            let_go_of_pad();
            take_first_pad();
        }
        break;
    default:
        break;
    }
    return event;
}

}  // namespace

bool poll_event(Event& event)
{
    // SDL 2 tells of much that SDL 1.2 did not and the game has no use for (a window shown or
    // entered, an audio device, a key let go): that is passed over, so one event a frame is still one
    // the game acts on, or one sent to it as such (an event of the program's own).
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        event = translated(e);
        if (event.kind != EVENT_OTHER || e.type == SDL_USEREVENT)
            return true;
    }
    return false;
}

bool push_event(const Event& event)
{
    SDL_Event e{};
    switch (event.kind) {
    case EVENT_QUIT:
        e.type = SDL_QUIT;
        break;
    case EVENT_KEY_DOWN: {
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = code_of(event.key);
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        e.key.keysym.mod = event.alt ? KMOD_LALT : KMOD_NONE;
        if (SDL_PushEvent(&e) < 0)
            return false;
        if (event.text == 0)
            return true;
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.text[0] = event.text;
        return SDL_PushEvent(&t) >= 0;
    }
    case EVENT_RESIZE:
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = event.width;
        e.window.data2 = event.height;
        break;
    case EVENT_EXPOSE:
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        break;
    case EVENT_FOCUS:
        e.type = SDL_WINDOWEVENT;
        if (event.input)
            e.window.event = event.gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        else
            e.window.event = event.gained ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_MINIMIZED;
        break;
    default:
        e.type = SDL_USEREVENT;
        break;
    }
    return SDL_PushEvent(&e) >= 0;
}

bool window_has_focus()
{
    // The headless driver's window has nobody to take the focus from it.
    if (headless())
        return true;
    SDL_Window* w = SDL_GetKeyboardFocus();
    return w != nullptr && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) == 0;
}
