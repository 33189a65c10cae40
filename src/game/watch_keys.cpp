// The controls of a replay being watched: the keys that work them now, and the lines that name those keys.
#include "game/watch_keys.h"

#include <cstdio>

const WatchControlInfo WATCH_CONTROLS[W_COUNT] = {
    {KEY_P, ACTION_COUNT, ACTION_COUNT, PAD_X},               // W_PAUSE
    {KEY_COMMA, ACTION_COUNT, ACTION_COUNT, PAD_LEFTSHOULDER}, // W_BACK
    {KEY_PERIOD, ACTION_COUNT, ACTION_COUNT, PAD_RIGHTSHOULDER}, // W_FORWARD
    {KEY_DOWN, ACTION_MENU_DOWN, ACTION_COUNT, NO_BUTTON},    // W_SLOWER
    {KEY_UP, ACTION_MENU_UP, ACTION_COUNT, NO_BUTTON},        // W_FASTER
    {KEY_LEFT, ACTION_TURN_LEFT, ACTION_COUNT, NO_BUTTON},    // W_SKIP_BACK
    {KEY_RIGHT, ACTION_TURN_RIGHT, ACTION_COUNT, NO_BUTTON},  // W_SKIP_FORWARD
    {KEY_HOME, ACTION_COUNT, ACTION_COUNT, PAD_BACK},          // W_START
    {KEY_END, ACTION_COUNT, ACTION_COUNT, PAD_Y},               // W_END
    {KEY_SPACE, ACTION_PAUSE, ACTION_BACK, NO_BUTTON},        // W_LEAVE
};

namespace {

// The action that has the key now, or ACTION_COUNT.
Action action_with_key(Key key)
{
    for (int a = 0; a < ACTION_COUNT; a++)
        if (keyBindings[static_cast<size_t>(a)].key == key)
            return static_cast<Action>(a);
    return ACTION_COUNT;
}

// The documented key, unless an action the control does not follow has it.
bool own_key_free(const WatchControlInfo& info)
{
    const Action holder = action_with_key(info.key);
    return holder == ACTION_COUNT || holder == info.follows || holder == info.alsoFollows;
}

// The action as the frame's controls hold it: its key, pad buttons, d-pad and stick.
bool action_held(const ControlState& c, Action a)
{
    switch (a) {
    case ACTION_TURN_LEFT: return c.left;
    case ACTION_TURN_RIGHT: return c.right;
    case ACTION_MENU_UP: return c.up;
    case ACTION_MENU_DOWN: return c.down;
    case ACTION_PAUSE: return c.start;
    case ACTION_BACK: return c.escape;
    default: return false;
    }
}

}  // namespace

bool watch_control_held(const FrameInput& input, WatchControl control)
{
    const WatchControlInfo& info = WATCH_CONTROLS[control];
    if (action_held(input.controls, info.follows) || action_held(input.controls, info.alsoFollows))
        return true;
    if (own_key_free(info) && input.keysHeld[static_cast<size_t>(info.key)])
        return true;
    return info.button != NO_BUTTON && (input.padButtons >> info.button & 1u) != 0;
}

Key watch_control_key(WatchControl control)
{
    const WatchControlInfo& info = WATCH_CONTROLS[control];
    if (info.follows != ACTION_COUNT)
        return keyBindings[static_cast<size_t>(info.follows)].key;
    return own_key_free(info) ? info.key : KEY_UNKNOWN;
}

void watch_key_label(char (&out)[KEY_LABEL_BYTES], WatchControl control, bool shortened)
{
    const Key key = watch_control_key(control);
    if (key == KEY_UNKNOWN)
        out[0] = '\0';
    else
        key_label_into(out, key, shortened);
}

int replay_leave_notice(char* out, size_t size, int width)
{
    const int8_t pad = keyBindings[ACTION_PAUSE].buttons[0];
    int w = fit_key_line(out, size, width, pad == NO_BUTTON ? KeyLineComposer{[](char* o, size_t n, bool s) {
        const KeyLabels k = key_labels(s);
        std::snprintf(o, n, "Replay - %s or %s to exit", k[ACTION_PAUSE], k[ACTION_BACK]);
    }} : KeyLineComposer{[](char* o, size_t n, bool s) {
        const KeyLabels k = key_labels(s);
        std::snprintf(o, n, "Replay - %s, %s or pad %s to exit", k[ACTION_PAUSE], k[ACTION_BACK],
                      pad_button_name(keyBindings[ACTION_PAUSE].buttons[0]).c_str());
    }});
    // Still too wide: the pad's button is the first to go, the keyboard's stay.
    if (w > width && pad != NO_BUTTON)
        w = fit_key_line(out, size, width, [](char* o, size_t n, bool s) {
            const KeyLabels k = key_labels(s);
            std::snprintf(o, n, "Replay - %s or %s to exit", k[ACTION_PAUSE], k[ACTION_BACK]);
        });
    return w;
}
