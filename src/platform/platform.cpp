// The platform's start and end: the video, audio and input libraries the game runs on.
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <pwd.h>
#include <unistd.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace {

// The renderer settings this program put in its own environment (none the player had set).
bool chose_software_renderer = false;

bool set_unless_set(const char* name, const char* value)
{
    if (std::getenv(name) != nullptr)
        return false;
    setenv(name, value, 1);
    return true;
}

// Whether SDL 2 (or 3) under the layer will surely talk to an X server: it picks X11 when asked to,
// or when there is an X display and no Wayland one.
bool surely_x11()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && *driver != '\0')
        return std::strcmp(driver, "x11") == 0;
    return std::getenv("DISPLAY") != nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

// Settings of the SDL 1.2-on-SDL 2 layer, each only where the player has not set it. Left to itself
// the layer draws through the first renderer SDL 2 offers, OpenGL even where OpenGL runs on the
// processor (llvmpipe, in virtual machines and under Xvfb: a textured quad over the whole display
// every frame, half a core at 1920 x 1080). On X11, SDL 2's plain software renderer into the X
// server's shared-memory image costs a fraction of that, and the frame is on the screen when the
// update returns, as with the classic library. Wayland has no such image in SDL 2, so there the
// layer keeps its own choice. Nearest-neighbour scaling keeps pixels sharp should the layer scale.
void prefer_compat_presenting()
{
    set_unless_set("SDL12COMPAT_SCALE_METHOD", "nearest");
    if (!surely_x11() || std::getenv("SDL_RENDER_DRIVER") != nullptr)
        return;
    chose_software_renderer = set_unless_set("SDL_RENDER_DRIVER", "software");
    if (set_unless_set("SDL_FRAMEBUFFER_ACCELERATION", "0"))
        chose_software_renderer = true;
}

}  // namespace

bool platform_drop_renderer_choice()
{
    if (!chose_software_renderer)
        return false;
    chose_software_renderer = false;
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    return true;
}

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
    // every start, for composing text the game never takes (it reads keys as keys, and the name page
    // takes plain letters and digits). A compose file the player has chosen is still honoured.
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
    // The name page takes what a key types with the player's layout and Shift.
    SDL_EnableUNICODE(1);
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

std::string account_name()
{
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0')
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}
