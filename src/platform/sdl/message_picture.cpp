// The refusal window's picture: light, with the message in dark ink and a framed OK below it.
#include "platform/sdl/message_picture.h"

#include <algorithm>

namespace {

constexpr int MARGIN = 16;
constexpr int WRAP_WIDTH = 360;   // at most; less on a desktop narrower than that
constexpr int BUTTON_W = 72;
constexpr int BUTTON_H = 24;

// The text in lines no wider than `wrap`, broken between words (and at its own line breaks).
std::vector<std::string> wrapped(TTF_Font* font, const std::string& text, int wrap)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Looping while start equals the size keeps a final empty line, so "a\n" gives the lines "a"
    // and "", and empty text gives one empty line.
    while (start <= text.size()) {
        // When no line break is left, find gives npos and the minimum clamps it to the text's end.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        size_t at = start;
        while (at < end) {
            size_t space = text.find(' ', at);
            // A space past this line's break belongs to a later line, so the word ends at the
            // break.
            if (space == std::string::npos || space > end)
                space = end;
            const std::string word = text.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            int w = 0, h = 0;
            TTF_SizeUTF8(font, longer.c_str(), &w, &h);
            // A word is moved to a new line only when the line already holds something, so a
            // single word wider than the wrap stays whole on its own line.
            if (w > wrap && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
        // Past the last break this steps beyond the size, which ends the loop.
        start = end + 1;
    }
    return lines;
}

void put_text(SDL_Surface* window, TTF_Font* font, const std::string& text, int x, int y)
{
    if (text.empty())
        return;
    const SDL_Color ink = {0, 0, 0, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), ink);
    if (rendered == nullptr)
        return;
    // Only the blit's position counts here; the rendered text is copied at its own size.
    SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(rendered, nullptr, window, &at);
    SDL_FreeSurface(rendered);
}

void fill(SDL_Surface* window, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Rect rect = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(window, &rect, SDL_MapRGB(window->format, r, g, b));
}

}  // namespace

MessagePicture message_picture(TTF_Font* font, const std::string& text, int desktop_width)
{
    MessagePicture p;
    int wrap = WRAP_WIDTH;
    // A known desktop narrows the wrap to its width less both margins, but never below 120: a
    // 300-wide desktop gives 268, a 100-wide one gives 120.
    if (desktop_width > 0)
        wrap = std::max(120, std::min(wrap, desktop_width - 2 * MARGIN));
    p.lines = wrapped(font, text, wrap);
    p.lineHeight = TTF_FontLineSkip(font);
    int text_w = 0;
    for (const std::string& line : p.lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, line.c_str(), &w, &h);
        text_w = std::max(text_w, w);
    }
    // The text area is at least 200 wide, so the window is at least 232 wide.
    p.width = std::max(text_w, 200) + 2 * MARGIN;
    const int text_h = static_cast<int>(p.lines.size()) * p.lineHeight;
    // Margins above the text, between text and button, and below the button; two lines of 17 give
    // 16 + 34 + 16 + 24 + 16 = 106.
    p.height = MARGIN + text_h + MARGIN + BUTTON_H + MARGIN;
    p.button = {static_cast<Sint16>((p.width - BUTTON_W) / 2), static_cast<Sint16>(p.height - MARGIN - BUTTON_H), BUTTON_W,
                BUTTON_H};
    return p;
}

void draw_message(SDL_Surface* window, TTF_Font* font, const MessagePicture& p)
{
    fill(window, 0, 0, p.width, p.height, 236, 236, 240);
    for (size_t i = 0; i < p.lines.size(); i++)
        put_text(window, font, p.lines[i], MARGIN, MARGIN + static_cast<int>(i) * p.lineHeight);
    const SDL_Rect& b = p.button;
    // A dark rectangle, then a light one 2 pixels inside it, leaves a 2-pixel frame.
    fill(window, b.x, b.y, b.w, b.h, 40, 40, 48);
    fill(window, b.x + 2, b.y + 2, b.w - 4, b.h - 4, 250, 250, 252);
    int ok_w = 0, ok_h = 0;
    TTF_SizeUTF8(font, "OK", &ok_w, &ok_h);
    put_text(window, font, "OK", b.x + (b.w - ok_w) / 2, b.y + (b.h - ok_h) / 2);
}

bool on_message_button(const MessagePicture& p, int x, int y)
{
    const SDL_Rect& b = p.button;
    // The right and bottom edges are outside, matching the filled rectangle.
    return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
}

bool closes_message(int key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE;
}
