// The refusal window's picture, the same on SDL 1.2 and SDL 2: the message wrapped into lines, and an OK.
#pragma once
#include <string>
#include <vector>
#include <SDL.h>
#include <SDL_ttf.h>

constexpr int MESSAGE_FONT_SIZE = 14;

struct MessagePicture {
    std::vector<std::string> lines;
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    SDL_Rect button = {0, 0, 0, 0};
};

// The lines and the window's size for a desktop `desktop_width` wide (0: unknown).
MessagePicture message_picture(TTF_Font* font, const std::string& text, int desktop_width);
void draw_message(SDL_Surface* window, TTF_Font* font, const MessagePicture& picture);
bool on_message_button(const MessagePicture& picture, int x, int y);
// Whether the key answers the window as OK does: Enter, Escape or space.
bool closes_message(int key);
