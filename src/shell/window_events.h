// The desktop's events: Alt+Enter and F11, a resized or uncovered window, and the focus that pauses play.
#pragma once
#include "platform/input.h"

// Acts on one event from the queue; the quit request is the main loop's own.
void handle_window_event(const Event& event);
// Once per main-loop pass: a focus loss that came with a switch of the display is judged here,
// once the window system has settled.
void settle_window_focus();
// The window lost the input focus or was minimised: live play pauses as the pause key pauses it.
void pause_for_lost_focus();
