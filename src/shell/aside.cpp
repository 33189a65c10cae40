// Running a world other than the one on the screen: nothing of it is heard, played or shown.
#include "shell/aside.h"

#include <utility>

#include "audio/audio.h"
#include "game/controls.h"
#include "render/surface.h"
#include "shell/frame.h"

int32_t asideDepth = 0;

void aside_enter(AsideWorld& a)
{
    if (a.screen.width != screen.width || a.screen.height != screen.height)
        a.screen = make_picture(screen.width, screen.height);
    if (a.canvas.width != canvas.width || a.canvas.height != canvas.height)
        a.canvas = make_picture(canvas.width, canvas.height);
    std::swap(world, a.world);
    std::swap(screen, a.screen);
    std::swap(canvas, a.canvas);
    asideDepth++;
    soundHeld++;
    controlsHeldOff++;
}

void aside_leave(AsideWorld& a)
{
    controlsHeldOff--;
    soundHeld--;
    asideDepth--;
    std::swap(canvas, a.canvas);
    std::swap(screen, a.screen);
    std::swap(world, a.world);
}

void aside_frame()
{
    draw_screen();
    step_frame();
}
