// The desktop's events: Alt+Enter and F11, a resized or uncovered window, the focus that pauses play, and typing.
#include "shell/window_events.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/display.h"

namespace {

// A switch between full screen and window takes the focus away for a moment on some desktops; a
// loss that soon after a switch only counts if it still stands this much later.
constexpr uint32_t SWITCH_SETTLE_MS = 1000;
constexpr uint32_t FOCUS_RECHECK_MS = 300;

uint32_t last_switch_tick = 0;
bool switched_once = false;
bool focus_check_pending = false;
uint32_t focus_check_tick = 0;

bool is_display_switch(const Event& event)
{
    const bool enter = event.key == KEY_RETURN || event.key == KEY_KP_ENTER;
    return event.key == KEY_F11 || (enter && event.alt);
}

bool focus_lost_now()
{
    return !window_has_focus();
}

bool ticks_reached(uint32_t now, uint32_t when)
{
    return static_cast<int32_t>(now - when) >= 0;
}

}  // namespace

void handle_window_event(const Event& event, FrameInput& input)
{
    switch (event.kind) {
    case EVENT_KEY_DOWN:
        if (is_display_switch(event)) {
            toggle_fullscreen();
            last_switch_tick = ticks_ms();
            switched_once = true;
        } else {
            add_key_press(input, KeyPress{event.key, event.text, event.alt});
        }
        break;
    case EVENT_RESIZE:
        display_resized(event.width, event.height);
        break;
    case EVENT_EXPOSE:
        present_repaint();
        break;
    case EVENT_FOCUS: {
        if (event.gained || (!event.input && !event.shown))
            break;
        const uint32_t now = ticks_ms();
        if (switched_once && !ticks_reached(now, last_switch_tick + SWITCH_SETTLE_MS)) {
            focus_check_pending = true;
            focus_check_tick = now + FOCUS_RECHECK_MS;
        } else if (focus_lost_now()) {
            // The queue is read one event a frame: a loss already over by now does not pause.
            input.focusLost = true;
        }
        break;
    }
    default:
        break;
    }
}

void settle_window_focus(FrameInput& input)
{
    if (!focus_check_pending || !ticks_reached(ticks_ms(), focus_check_tick))
        return;
    focus_check_pending = false;
    if (focus_lost_now())
        input.focusLost = true;
}
