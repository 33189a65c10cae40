// The display's switch between full screen and window, the same on SDL 1.2 and SDL 2.
#include "platform/display.h"

void toggle_fullscreen()
{
    const DisplayChoice before = displayChoice;
    DisplayChoice next = before;
    next.fullscreen = before.fullscreen != 0 ? 0 : 1;
    if (open_display(next) != 0)
        open_display(before);
}
