// A message in a small window of the game's own, with an OK: for what the player must be told before the game has a window.
#include "platform/platform.h"

#include <cstring>
#include <string>
#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/sdl/message_picture.h"

bool show_message_window(const std::string& title, const std::string& text, const std::string& font_path)
{
    const bool video_was_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // An X server busy with other clients now and then refuses a connection: once more, as the
    // game's own start-up does.
    if (!video_was_up && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool ttf_was_up = TTF_WasInit() != 0;
    TTF_Font* font = nullptr;
    if (driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
        (ttf_was_up || TTF_Init() == 0))
        font = TTF_OpenFont(font_path.c_str(), MESSAGE_FONT_SIZE);
    bool shown = false;
    if (font != nullptr) {
        SDL_Rect desktop = {0, 0, 0, 0};
        SDL_GetDisplayBounds(0, &desktop);
        const MessagePicture picture = message_picture(font, text, desktop.w);
        SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              picture.width, picture.height, 0);
        SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        if (surface != nullptr) {
            shown = true;
            draw_message(surface, font, picture);
            SDL_UpdateWindowSurface(window);
            // The player reads it, then OK, Enter, Escape, space or the window's close.
            SDL_Event e;
            bool done = false;
            while (!done && SDL_WaitEvent(&e) != 0) {
                if (e.type == SDL_QUIT)
                    done = true;
                else if (e.type == SDL_KEYDOWN)
                    done = closes_message(e.key.keysym.sym);
                else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
                    done = on_message_button(picture, e.button.x, e.button.y);
                else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
                    done = true;
                else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    SDL_UpdateWindowSurface(window);
            }
        }
        if (window != nullptr)
            SDL_DestroyWindow(window);
        TTF_CloseFont(font);
    }
    if (!ttf_was_up && TTF_WasInit() != 0)
        TTF_Quit();
    if (!video_was_up)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}
