// A message in a small window of the game's own, with an OK: for what the player must be told before the game has a window.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <SDL.h>
#include <SDL_ttf.h>

namespace {

// The gap in pixels between the window's edge and the text, between the text and the OK button,
// and below the button.
constexpr int MARGIN = 16;
constexpr int WRAP_WIDTH = 360;   // at most; less on a desktop narrower than that
constexpr int BUTTON_W = 72;
constexpr int BUTTON_H = 24;
// The font's point size; lines are spaced by the font's own line skip, so the window's height
// follows from it.
constexpr int FONT_SIZE = 14;

// The text in lines no wider than `wrap`, broken between words (and at its own line breaks).
std::vector<std::string> wrapped(TTF_Font* font, const std::string& text, int wrap)
{
    // Each pass of the outer loop takes one paragraph, which ends at a '\n' or at the text's end;
    // empty text, or text ending in '\n', still yields one empty line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        size_t at = start;
        while (at < end) {
            size_t space = text.find(' ', at);
            // A space past the paragraph's end belongs to a later paragraph, so the word stops at
            // the break.
            if (space == std::string::npos || space > end)
                space = end;
            const std::string word = text.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            int w = 0, h = 0;
            TTF_SizeUTF8(font, longer.c_str(), &w, &h);
            // A word moves to a new line only when the line already holds something, so a single
            // word wider than the wrap stays whole on its own line and overflows it.
            if (w > wrap && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            // Skips the one space; several spaces in a row give empty words, which keep their
            // spaces in the line.
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void put_text(SDL_Surface* window, TTF_Font* font, const std::string& text, int x, int y)
{
    if (text.empty())
        return;
    // Black ink; the blended render carries its own alpha, so only the glyphs' pixels darken the
    // light background.
    const SDL_Color ink = {0, 0, 0, 0};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), ink);
    if (rendered == nullptr)
        return;
    SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(rendered, nullptr, window, &at);
    SDL_FreeSurface(rendered);
}

// Fills a rectangle with an opaque colour mapped to the window's pixel format.
void fill(SDL_Surface* window, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Rect rect = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(window, &rect, SDL_MapRGB(window->format, r, g, b));
}

}  // namespace

bool show_message_window(const std::string& title, const std::string& text, const std::string& font_path)
{
    // Notes what was already running, so the end shuts down only the subsystems this call started
    // and leaves a running game's video up.
    const bool video_was_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // An X server busy with other clients now and then refuses a connection: once more, as the
    // game's own start-up does.
    if (!video_was_up && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    const bool ttf_was_up = TTF_WasInit() != 0;
    TTF_Font* font = nullptr;
    // With the headless driver no font is opened, so nothing is shown and the call returns false.
    if (std::strcmp(driver, "dummy") != 0 && (ttf_was_up || TTF_Init() == 0))
        font = TTF_OpenFont(font_path.c_str(), FONT_SIZE);
    bool shown = false;
    if (font != nullptr) {
        const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
        int wrap = WRAP_WIDTH;
        if (desktop != nullptr && desktop->current_w > 0)
            wrap = std::max(120, std::min(wrap, desktop->current_w - 2 * MARGIN));
        const std::vector<std::string> lines = wrapped(font, text, wrap);
        const int line_h = TTF_FontLineSkip(font);
        int text_w = 0;
        for (const std::string& line : lines) {
            int w = 0, h = 0;
            TTF_SizeUTF8(font, line.c_str(), &w, &h);
            text_w = std::max(text_w, w);
        }
        // At least 200 wide before the margins; for three lines with a line skip of 17, the height
        // is 16 + 51 + 16 + 24 + 16 = 123.
        const int width = std::max(text_w, 200) + 2 * MARGIN;
        const int text_h = static_cast<int>(lines.size()) * line_h;
        const int height = MARGIN + text_h + MARGIN + BUTTON_H + MARGIN;
        SDL_WM_SetCaption(title.c_str(), title.c_str());
        // Depth 0 takes the display's current depth; this sets the video mode, so it replaces any
        // mode opened before.
        SDL_Surface* window = SDL_SetVideoMode(width, height, 0, SDL_SWSURFACE);
        if (window != nullptr) {
            shown = true;
            // The button sits centred, one margin above the bottom edge.
            const SDL_Rect button = {static_cast<Sint16>((width - BUTTON_W) / 2), static_cast<Sint16>(height - MARGIN - BUTTON_H),
                                     BUTTON_W, BUTTON_H};
            fill(window, 0, 0, width, height, 236, 236, 240);
            for (size_t i = 0; i < lines.size(); i++)
                put_text(window, font, lines[i], MARGIN, MARGIN + static_cast<int>(i) * line_h);
            // A dark rectangle with a lighter one inset 2 pixels gives the button its border.
            fill(window, button.x, button.y, button.w, button.h, 40, 40, 48);
            fill(window, button.x + 2, button.y + 2, button.w - 4, button.h - 4, 250, 250, 252);
            int ok_w = 0, ok_h = 0;
            TTF_SizeUTF8(font, "OK", &ok_w, &ok_h);
            put_text(window, font, "OK", button.x + (button.w - ok_w) / 2, button.y + (button.h - ok_h) / 2);
            SDL_UpdateRect(window, 0, 0, 0, 0);
            // The player reads it, then OK, Enter, Escape, space or the window's close.
            SDL_Event e;
            bool done = false;
            // A failed wait also ends the loop, closing the window as if it were answered.
            while (!done && SDL_WaitEvent(&e) != 0) {
                if (e.type == SDL_QUIT)
                    done = true;
                else if (e.type == SDL_KEYDOWN)
                    done = e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                           e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE;
                else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
                    done = e.button.x >= button.x && e.button.x < button.x + button.w && e.button.y >= button.y &&
                           e.button.y < button.y + button.h;
                else if (e.type == SDL_VIDEOEXPOSE)
                    SDL_UpdateRect(window, 0, 0, 0, 0);
            }
        }
        TTF_CloseFont(font);
    }
    // TTF_WasInit is checked again because TTF_Init may have failed.
    if (!ttf_was_up && TTF_WasInit() != 0)
        TTF_Quit();
    if (!video_was_up)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // True once the window opened, whatever key or click closed it.
    return shown;
}
