// Rendered texts kept between frames: a text drawn again is blitted, not rendered again.
#include "render/text_cache.h"

#include <array>
#include <cstring>
#include <string>
#include <SDL_ttf.h>

#include "render/surface.h"

namespace {

struct Entry {
    SDL_Surface* surface = nullptr;
    uint32_t hash = 0;
    uint32_t lastUse = 0;
    SDL_Color colour = {0, 0, 0, 0};
    TextStyle style = TEXT_PLAIN;
    uint8_t length = 0;
    char text[TEXT_CACHE_LONGEST + 1] = {};
};

std::array<Entry, TEXT_CACHE_ENTRIES> entries;
uint32_t useClock = 0;

uint32_t key_hash(std::string_view text, SDL_Color colour, TextStyle style)
{
    uint32_t h = 2166136261u;
    auto add = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
    for (char c : text)
        add(static_cast<uint8_t>(c));
    add(colour.r);
    add(colour.g);
    add(colour.b);
    add(style);
    return h;
}

bool same_key(const Entry& e, uint32_t hash, std::string_view text, SDL_Color colour, TextStyle style)
{
    return e.surface != nullptr && e.hash == hash && e.style == style && e.colour.r == colour.r &&
           e.colour.g == colour.g && e.colour.b == colour.b && e.length == text.size() &&
           std::memcmp(e.text, text.data(), text.size()) == 0;
}

// One rendering per digit for each colour numbers are drawn in; the game draws them in one.
constexpr int DIGIT_COLOURS = 4;

struct DigitSet {
    bool made = false;
    SDL_Color colour = {0, 0, 0, 0};
    std::array<SDL_Surface*, 10> glyphs{};
    std::array<int, 10> advance{};
};

std::array<DigitSet, DIGIT_COLOURS> digitSets;
// Whether the font's digits, drawn one by one at their advances, give exactly the picture a
// rendering of the whole number gives: -1 not yet known, 0 no, 1 yes.
int digitsLineUp = -1;

uint32_t argb_at(const SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

bool is_argb(const SDL_Surface* s)
{
    return s != nullptr && s->format->BytesPerPixel == 4 && s->format->Amask == 0xFF000000u;
}

void free_digit_set(DigitSet& set)
{
    for (SDL_Surface*& g : set.glyphs) {
        if (g != nullptr)
            SDL_FreeSurface(g);
        g = nullptr;
    }
    set.made = false;
}

// Every ordered pair of digits side by side, rendered whole, against the digits placed one by one:
// kerning, a glyph reaching into its neighbour's cell or one starting left of its origin would all
// show as a difference. Pixels of alpha 0 leave the destination alone in any blit; every other one
// must match.
bool check_digits_line_up(const DigitSet& set)
{
    for (int d = 0; d < 10; d++) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (!is_argb(set.glyphs[static_cast<size_t>(d)]) ||
            TTF_GlyphMetrics(game_font, static_cast<Uint16>('0' + d), &minx, &maxx, &miny, &maxy, &advance) != 0 ||
            minx < 0)
            return false;
    }
    std::string pairs;
    for (int a = 0; a < 10; a++)
        for (int b = 0; b < 10; b++) {
            pairs += static_cast<char>('0' + a);
            pairs += static_cast<char>('0' + b);
        }
    SDL_Surface* whole = TTF_RenderText_Blended(game_font, pairs.c_str(), set.colour);
    if (!is_argb(whole))
        return false;
    std::string placed(static_cast<size_t>(whole->w) * static_cast<size_t>(whole->h) * 4, '\0');
    auto* comp = reinterpret_cast<uint32_t*>(placed.data());
    bool same = true;
    SDL_LockSurface(whole);
    int x0 = 0;
    for (char c : pairs) {
        const SDL_Surface* g = set.glyphs[static_cast<size_t>(c - '0')];
        same = same && g->h == whole->h;
        for (int y = 0; same && y < g->h; y++)
            for (int x = 0; x < g->w; x++) {
                uint32_t p = argb_at(g, x, y);
                if ((p >> 24) == 0)
                    continue;
                int at = x0 + x;
                if (at >= whole->w || comp[y * whole->w + at] != 0)
                    same = false;   // outside the whole text, or over another digit
                else
                    comp[y * whole->w + at] = p;
            }
        x0 += set.advance[static_cast<size_t>(c - '0')];
    }
    for (int y = 0; same && y < whole->h; y++)
        for (int x = 0; x < whole->w; x++) {
            uint32_t p = argb_at(whole, x, y), q = comp[y * whole->w + x];
            if ((p >> 24) == 0 && q == 0)
                continue;
            if (p != q) {
                same = false;
                break;
            }
        }
    SDL_UnlockSurface(whole);
    SDL_FreeSurface(whole);
    return same;
}

const DigitSet* digit_set(SDL_Color colour)
{
    DigitSet* unused = nullptr;
    for (DigitSet& set : digitSets) {
        if (set.made && set.colour.r == colour.r && set.colour.g == colour.g && set.colour.b == colour.b)
            return &set;
        if (!set.made && unused == nullptr)
            unused = &set;
    }
    if (unused == nullptr || game_font == nullptr)
        return nullptr;
    DigitSet& set = *unused;
    set.colour = colour;
    for (int d = 0; d < 10; d++) {
        const char text[2] = {static_cast<char>('0' + d), '\0'};
        set.glyphs[static_cast<size_t>(d)] = TTF_RenderText_Blended(game_font, text, colour);
        int minx = 0, maxx = 0, miny = 0, maxy = 0;
        TTF_GlyphMetrics(game_font, static_cast<Uint16>('0' + d), &minx, &maxx, &miny, &maxy,
                         &set.advance[static_cast<size_t>(d)]);
    }
    set.made = true;
    if (digitsLineUp < 0)
        digitsLineUp = check_digits_line_up(set) ? 1 : 0;
    if (digitsLineUp == 0) {
        free_digit_set(set);
        return nullptr;
    }
    return &set;
}

}  // namespace

bool text_cache_can_keep(std::string_view text)
{
    return !text.empty() && text.size() <= static_cast<size_t>(TEXT_CACHE_LONGEST);
}

SDL_Surface* text_cache_find(std::string_view text, SDL_Color colour, TextStyle style)
{
    if (!text_cache_can_keep(text))
        return nullptr;
    const uint32_t hash = key_hash(text, colour, style);
    for (Entry& e : entries) {
        if (same_key(e, hash, text, colour, style)) {
            e.lastUse = ++useClock;
            return e.surface;
        }
    }
    return nullptr;
}

SDL_Surface* text_cache_keep(std::string_view text, SDL_Color colour, TextStyle style, SDL_Surface* rendered)
{
    if (rendered == nullptr || !text_cache_can_keep(text))
        return rendered;
    Entry* slot = &entries[0];
    for (Entry& e : entries) {
        if (e.surface == nullptr) {
            slot = &e;
            break;
        }
        if (e.lastUse < slot->lastUse)
            slot = &e;
    }
    if (slot->surface != nullptr)
        SDL_FreeSurface(slot->surface);
    slot->surface = rendered;
    slot->hash = key_hash(text, colour, style);
    slot->lastUse = ++useClock;
    slot->colour = colour;
    slot->style = style;
    slot->length = static_cast<uint8_t>(text.size());
    std::memcpy(slot->text, text.data(), text.size());
    return rendered;
}

void text_cache_clear()
{
    for (Entry& e : entries) {
        if (e.surface != nullptr)
            SDL_FreeSurface(e.surface);
        e = Entry{};
    }
    for (DigitSet& set : digitSets)
        free_digit_set(set);
    digitsLineUp = -1;
    useClock = 0;
}

int text_cache_size()
{
    int n = 0;
    for (const Entry& e : entries)
        n += e.surface != nullptr ? 1 : 0;
    return n;
}

bool draw_digits(SDL_Surface* dst, std::string_view digits, int16_t x, int16_t y, SDL_Color colour)
{
    if (digits.empty() || dst == nullptr || digitsLineUp == 0)
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    const DigitSet* set = digit_set(colour);
    if (set == nullptr)
        return false;
    int at = x;
    for (char c : digits) {
        const size_t d = static_cast<size_t>(c - '0');
        // Beyond the reach of a blit position the whole text would be clipped the same way.
        if (at > 32767)
            break;
        SDL_Rect place = {static_cast<Sint16>(at), y, 0, 0};
        SDL_UpperBlit(set->glyphs[d], nullptr, dst, &place);
        at += set->advance[d];
    }
    return true;
}
