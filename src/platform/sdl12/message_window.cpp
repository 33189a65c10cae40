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
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    const bool ttf_was_up = TTF_WasInit() != 0;
    TTF_Font* font = nullptr;
    if (std::strcmp(driver, "dummy") != 0 && (ttf_was_up || TTF_Init() == 0))
        font = TTF_OpenFont(font_path.c_str(), MESSAGE_FONT_SIZE);
    bool shown = false;
    if (font != nullptr) {
        const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
        const MessagePicture picture = message_picture(font, text, desktop != nullptr ? desktop->current_w : 0);
        SDL_WM_SetCaption(title.c_str(), title.c_str());
        SDL_Surface* window = SDL_SetVideoMode(picture.width, picture.height, 0, SDL_SWSURFACE);
        if (window != nullptr) {
            shown = true;
            draw_message(window, font, picture);
            SDL_UpdateRect(window, 0, 0, 0, 0);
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
                else if (e.type == SDL_VIDEOEXPOSE)
                    SDL_UpdateRect(window, 0, 0, 0, 0);
            }
        }
        TTF_CloseFont(font);
    }
    if (!ttf_was_up && TTF_WasInit() != 0)
        TTF_Quit();
    if (!video_was_up)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}
