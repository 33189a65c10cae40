// The platform's start and end: the video, audio and input libraries the game runs on.
#include "platform/platform.h"

#include <cstdlib>
#include <string>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace {

// Settings of the SDL 1.2-on-SDL 2 layer, each taken only where the player has not set it.
// Left to itself the layer draws through whatever renderer SDL 2 finds first, an OpenGL one even
// where OpenGL runs on the processor (llvmpipe: every frame is a textured quad over the whole
// display, about half a core at 1920 x 1080), and blends the picture through a texture it created
// with an alpha channel. SDL 2's plain software renderer into the window system's shared-memory
// image does the same copy in a fraction of that, and shows the frame by the time the update
// returns, as the classic library does. Nearest-neighbour scaling keeps pixels sharp should the
// layer ever scale.
void prefer_compat_presenting()
{
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
}

}  // namespace

SdlRuntime sdl_runtime()
{
    const SDL_version* v = SDL_Linked_Version();
    SdlRuntime r;
    if (v == nullptr)
        return r;
    r.major = v->major;
    r.minor = v->minor;
    r.patch = v->patch;
    r.compat = SDL_VERSIONNUM(v->major, v->minor, v->patch) >= SDL_VERSIONNUM(1, 2, 50);
    return r;
}

std::string sdl_runtime_name()
{
    const SdlRuntime r = sdl_runtime();
    std::string name = "SDL " + std::to_string(r.major) + "." + std::to_string(r.minor) + "." + std::to_string(r.patch);
    return r.compat ? name + " (sdl12-compat)" : name;
}

void platform_start()
{
    // No SDL timer subsystem: the game sets no SDL timers (SDL_GetTicks and SDL_Delay work without
    // it), and its thread would wake about a thousand times a second for nothing.
    // The X input method that SDL opens reads the locale's compose table, tens of milliseconds at
    // every start, for composing text the game never takes (it reads keys as keys). A compose file
    // the player has chosen is still honoured.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (sdl_runtime().compat)
        prefer_compat_presenting();
    SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    // SDL_Init stops at the first part that fails, and an X server busy with other clients now and
    // then refuses a connection: each part missing gets one more try, the video before the
    // desktop's size is asked for.
    for (Uint32 part : {SDL_INIT_VIDEO, SDL_INIT_AUDIO, SDL_INIT_JOYSTICK}) {
        if (SDL_WasInit(part) == 0)
            SDL_InitSubSystem(part);
    }
    SDL_ShowCursor(SDL_DISABLE);
    note_desktop_size();
}

void platform_open_devices()
{
    open_pad();
    TTF_Init();
    open_audio_device();
}

void platform_stop()
{
    TTF_Quit();
    close_pad();
    SDL_Quit();
    close_display();
}

void platform_headless(bool force)
{
    setenv("SDL_VIDEODRIVER", "dummy", force ? 1 : 0);
    setenv("SDL_AUDIODRIVER", "dummy", force ? 1 : 0);
}

std::string platform_error()
{
    return SDL_GetError();
}

std::string video_driver_name()
{
    char driver[32] = "";
    return SDL_VideoDriverName(driver, sizeof driver) != nullptr ? driver : "";
}
