// The platform's start and end: what SDL 1.2 and SDL 2 do alike.
#include "platform/platform.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <SDL.h>

void platform_headless(bool force)
{
    // Without force, a driver already chosen in the environment is kept.
    setenv("SDL_VIDEODRIVER", "dummy", force ? 1 : 0);
    setenv("SDL_AUDIODRIVER", "dummy", force ? 1 : 0);
}

std::string platform_error()
{
    return SDL_GetError();
}

std::string account_name()
{
    // The password database's name comes first, then USER, else an empty string.
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0')
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}
