// The controls of a replay being watched: the keys that work them now, and the lines that name those keys.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/controls.h"
#include "game/key_labels.h"

enum WatchControl : int32_t {
    W_PAUSE, W_BACK, W_FORWARD, W_SLOWER, W_FASTER, W_SKIP_BACK, W_SKIP_FORWARD, W_START, W_END, W_LEAVE,
    W_COUNT
};

// A control either follows the keys of one or two of the player's actions (skipping follows the
// turns, leaving follows pause and back) or has a key of its own. Its documented key (the one the
// pages name by default) keeps working as long as no other action has been given it.
struct WatchControlInfo {
    Key key;            // the documented key
    Action follows;     // ACTION_COUNT for a control with a key of its own
    Action alsoFollows; // ACTION_COUNT for none
    int8_t button;      // a pad button of its own, or NO_BUTTON
};
extern const WatchControlInfo WATCH_CONTROLS[W_COUNT];

// Whether the control is held in the frame's input.
bool watch_control_held(const FrameInput& input, WatchControl control);
// The key the pages name for it: the followed action's key in force, or its own key while that is
// free; KEY_UNKNOWN when it has none now (a key of its own that an action has taken).
Key watch_control_key(WatchControl control);
// The name of that key, whole or short ("" for none).
void watch_key_label(char (&out)[KEY_LABEL_BYTES], WatchControl control, bool shortened);

// The replay's top line, "Replay - space, escape or pad start to exit" in the keys in force, fitted to
// `width` pixels; returns its width.
int replay_leave_notice(char* out, size_t size, int width);
