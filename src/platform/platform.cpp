// The platform's start and end: the video, audio and input libraries the game runs on.
#include "platform/platform.h"

#include <cstdlib>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/sound.h"

void platform_start()
{
    // No SDL timer subsystem: the game sets no SDL timers (SDL_GetTicks and SDL_Delay work without
    // it), and its thread would wake about a thousand times a second for nothing.
    // The X input method that SDL opens reads the locale's compose table, tens of milliseconds at
    // every start, for composing text the game never takes (it reads keys as keys, and the name page
    // takes plain letters and digits). A compose file the player has chosen is still honoured.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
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
