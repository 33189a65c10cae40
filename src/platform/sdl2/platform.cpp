// The platform's start and end on SDL 2: the video, audio and game-controller libraries the game runs on.
#include "platform/platform.h"

#include <cstdlib>
#include <SDL.h>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/sound.h"

SdlRuntime sdl_runtime()
{
    SDL_version v;
    SDL_GetVersion(&v);
    SdlRuntime r;
    r.major = v.major;
    r.minor = v.minor;
    r.patch = v.patch;
    return r;
}

std::string sdl_runtime_name()
{
    const SdlRuntime r = sdl_runtime();
    return "SDL " + std::to_string(r.major) + "." + std::to_string(r.minor) + "." + std::to_string(r.patch);
}

bool platform_drop_renderer_choice()
{
    // SDL 2 chooses its renderer itself: there is no choice of the game's to take back.
    return false;
}

void platform_start()
{
    // The X input method that SDL opens reads the locale's compose table, tens of milliseconds at
    // every start, for composing text the game never takes (the name page takes plain letters and
    // digits). A compose file the player has chosen is still honoured.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // The game takes one event a frame, not the queue to its end, which is what SDL 2's mark at
    // the end of the queue is for: without it an event is seen as soon as it is there.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER);
    // SDL_Init stops at the first part that fails, and an X server busy with other clients now and
    // then refuses a connection: each part missing gets one more try, the video before the
    // desktop's size is asked for.
    for (Uint32 part : {SDL_INIT_VIDEO, SDL_INIT_AUDIO, SDL_INIT_GAMECONTROLLER}) {
        if (SDL_WasInit(part) == 0)
            SDL_InitSubSystem(part);
    }
    SDL_ShowCursor(SDL_DISABLE);
    // The name page takes what a key types with the player's layout and Shift.
    SDL_StartTextInput();
    note_desktop_size();
}

void platform_open_devices()
{
    open_pad();
    open_audio_device();
}

void platform_stop()
{
    close_pad();
    close_display();
    SDL_Quit();
}

std::string video_driver_name()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr ? driver : "";
}
