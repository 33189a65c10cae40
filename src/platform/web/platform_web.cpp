// The platform's start and end in the browser: nothing to bring up but what the page made ready.
#include "platform/platform.h"

#include "platform/display.h"
#include "platform/input.h"
#include "platform/sound.h"

void platform_start()
{
    note_desktop_size();
}

void platform_open_devices()
{
    open_pad();
    open_audio_device();
}

void platform_stop()
{
    close_audio_device();
    close_pad();
    close_display();
}

void platform_headless(bool)
{
    // The node tools have no page: there is nothing to show or hear, whatever is asked.
}

std::string platform_error()
{
    return "";
}

std::string video_driver_name()
{
    return "browser";
}

// The page has no SDL 1.2 beneath it: the browser's canvas presents the picture.
SdlRuntime sdl_runtime()
{
    return {};
}

std::string sdl_runtime_name()
{
    return "the browser";
}

bool platform_drop_renderer_choice()
{
    return false;
}

bool show_message_window(const std::string&, const std::string&, const std::string&)
{
    // The page says what the game refuses; a tab has no window of the game's own to open.
    return false;
}

// A page has no account: the browser's made-up user is nobody's name, so a player's first name is
// the one they type.
std::string account_name()
{
    return "";
}
