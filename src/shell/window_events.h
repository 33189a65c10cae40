// The desktop's events: Alt+Enter and F11, a resized or uncovered window, the focus that pauses play, and typing.
#pragma once
#include "game/controls.h"
#include "platform/input.h"

// Acts on one event from the queue; the quit request is the main loop's own. A key typed and the
// focus lost go into the frame's input, for the world on the screen to act on in its frame.
void handle_window_event(const Event& event, FrameInput& input);
// Once per main-loop pass: a focus loss that came with a switch of the display is judged here,
// once the window system has settled.
void settle_window_focus(FrameInput& input);
