// The platform's start and end: the video, audio and input libraries the game runs on.
#pragma once
#include <cstdint>
#include <string>

// The SDL the game is running on, as loaded (not as built against): SDL 2, or for the SDL 1.2 build
// the classic library or the layer that provides SDL 1.2 on top of SDL 2 (sdl12-compat, which calls
// itself 1.2.50 or later). The two SDL 1.2 libraries present a picture very differently, and the
// display takes the path that suits each.
struct SdlRuntime {
    int32_t major = 0, minor = 0, patch = 0;
    bool compat = false;
};
SdlRuntime sdl_runtime();
// "SDL 2.26.5", "SDL 1.2.15" or "SDL 1.2.60 (sdl12-compat)", for --version and the benchmarks.
std::string sdl_runtime_name();

// Takes back the renderer this program chose for the SDL 1.2-on-SDL 2 layer, should a display fail to
// open with it; true if there was one to take back (then try again). Only the SDL 1.2 build chooses one.
bool platform_drop_renderer_choice();

// Brings up the video, audio and pad libraries (each part retried once: an X server busy with other
// clients now and then refuses a connection) and notes the desktop's size; the display is opened
// next (platform/display.h), and then the devices.
void platform_start();
// Pad 0, the text rasteriser and the audio device. Any that fails leaves the game to go on without it.
void platform_open_devices();
// Closes the text rasteriser and everything else the platform opened.
void platform_stop();
// Asks for the headless drivers: no window, no sound card (the tools and the tests). With `force`
// they replace whatever the environment asks for; otherwise the environment's choice stands.
void platform_headless(bool force);
// What the libraries last said went wrong.
std::string platform_error();
// The video driver in use ("x11", "dummy" ...).
std::string video_driver_name();

// A message in a small window of the game's own (the text, in the font at `font_path`, and an OK),
// for what must be told before the game has a window of its own and where nobody reads standard
// error. Waits for OK, Enter, Escape, space or the window's close. False when no window could be
// shown (no display, the headless driver, no font).
bool show_message_window(const std::string& title, const std::string& text, const std::string& font_path);
// The name of the account the game runs under, from the user database, else $USER; empty where
// there is no account of the player's (the browser).
std::string account_name();
