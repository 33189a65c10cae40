// Rendered texts kept between frames: a text drawn again is laid over the picture, not rendered again.
#include "render/text_cache.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace {

struct Entry {
    Picture picture;
    bool used = false;
    uint32_t hash = 0;
    uint32_t lastUse = 0;
    Rgb colour = {0, 0, 0};
    TextStyle style = TEXT_PLAIN;
    uint8_t length = 0;
    char text[TEXT_CACHE_LONGEST + 1] = {};
};

std::array<Entry, TEXT_CACHE_ENTRIES> entries;
uint32_t useClock = 0;

uint32_t key_hash(std::string_view text, Rgb colour, TextStyle style)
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

bool same_colour(Rgb a, Rgb b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool same_key(const Entry& e, uint32_t hash, std::string_view text, Rgb colour, TextStyle style)
{
    return e.used && e.hash == hash && e.style == style && same_colour(e.colour, colour) && e.length == text.size() &&
           std::memcmp(e.text, text.data(), text.size()) == 0;
}

// One rendering per digit for each colour numbers are drawn in; the game draws them in one.
constexpr int DIGIT_COLOURS = 4;

struct DigitSet {
    bool made = false;
    Rgb colour = {0, 0, 0};
    std::array<Picture, 10> glyphs{};
    std::array<int, 10> advance{};
};

std::array<DigitSet, DIGIT_COLOURS> digitSets;
// Whether the font's digits, drawn one by one at their advances, give exactly the picture a
// rendering of the whole number gives: -1 not yet known, 0 no, 1 yes.
int digitsLineUp = -1;

bool is_rendered(const Picture& p)
{
    return !picture_empty(p) && p.coverage.size() == p.pixels.size();
}

void free_digit_set(DigitSet& set)
{
    for (Picture& g : set.glyphs)
        g = Picture{};
    set.made = false;
}

// Every ordered pair of digits side by side, rendered whole, against the digits placed one by one:
// kerning, a glyph reaching into its neighbour's cell or one starting left of its origin would all
// show as a difference. Pixels of no coverage leave the destination alone when laid over it; every
// other one must match in colour and coverage.
bool check_digits_line_up(const DigitSet& set)
{
    for (int d = 0; d < 10; d++) {
        int minx = 0;
        if (!is_rendered(set.glyphs[static_cast<size_t>(d)]) || !glyph_metrics(static_cast<uint16_t>('0' + d), &minx, nullptr) ||
            minx < 0)
            return false;
    }
    std::string pairs;
    for (int a = 0; a < 10; a++)
        for (int b = 0; b < 10; b++) {
            pairs += static_cast<char>('0' + a);
            pairs += static_cast<char>('0' + b);
        }
    const Picture whole = render_text(pairs, set.colour.r, set.colour.g, set.colour.b);
    if (!is_rendered(whole))
        return false;
    Picture placed = make_picture(whole.width, whole.height);
    placed.coverage.assign(placed.pixels.size(), 0);
    bool same = true;
    int x0 = 0;
    for (char c : pairs) {
        const Picture& g = set.glyphs[static_cast<size_t>(c - '0')];
        same = same && g.height == whole.height;
        for (int y = 0; same && y < g.height; y++)
            for (int x = 0; x < g.width; x++) {
                const size_t from = static_cast<size_t>(y) * g.pitch + x;
                if (g.coverage[from] == 0)
                    continue;
                const int at = x0 + x;
                const size_t to = static_cast<size_t>(y) * placed.pitch + at;
                if (at >= whole.width || placed.coverage[to] != 0) {
                    same = false;   // outside the whole text, or over another digit
                } else {
                    placed.pixels[to] = g.pixels[from];
                    placed.coverage[to] = g.coverage[from];
                }
            }
        x0 += set.advance[static_cast<size_t>(c - '0')];
    }
    for (size_t i = 0; same && i < whole.pixels.size(); i++) {
        if (whole.coverage[i] == 0 && placed.coverage[i] == 0)
            continue;
        same = whole.coverage[i] == placed.coverage[i] && whole.pixels[i] == placed.pixels[i];
    }
    return same;
}

const DigitSet* digit_set(Rgb colour)
{
    DigitSet* unused = nullptr;
    for (DigitSet& set : digitSets) {
        if (set.made && same_colour(set.colour, colour))
            return &set;
        if (!set.made && unused == nullptr)
            unused = &set;
    }
    if (unused == nullptr || !font_open())
        return nullptr;
    DigitSet& set = *unused;
    set.colour = colour;
    for (int d = 0; d < 10; d++) {
        const char text[2] = {static_cast<char>('0' + d), '\0'};
        set.glyphs[static_cast<size_t>(d)] = render_text(text, colour.r, colour.g, colour.b);
        glyph_metrics(static_cast<uint16_t>('0' + d), nullptr, &set.advance[static_cast<size_t>(d)]);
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

const Picture* text_cache_find(std::string_view text, Rgb colour, TextStyle style)
{
    if (!text_cache_can_keep(text))
        return nullptr;
    const uint32_t hash = key_hash(text, colour, style);
    for (Entry& e : entries) {
        if (same_key(e, hash, text, colour, style)) {
            e.lastUse = ++useClock;
            return &e.picture;
        }
    }
    return nullptr;
}

void text_cache_keep(std::string_view text, Rgb colour, TextStyle style, Picture&& rendered)
{
    if (picture_empty(rendered) || !text_cache_can_keep(text))
        return;
    Entry* slot = &entries[0];
    for (Entry& e : entries) {
        if (!e.used) {
            slot = &e;
            break;
        }
        if (e.lastUse < slot->lastUse)
            slot = &e;
    }
    slot->picture = std::move(rendered);
    slot->used = true;
    slot->hash = key_hash(text, colour, style);
    slot->lastUse = ++useClock;
    slot->colour = colour;
    slot->style = style;
    slot->length = static_cast<uint8_t>(text.size());
    std::memcpy(slot->text, text.data(), text.size());
}

void text_cache_clear()
{
    for (Entry& e : entries)
        e = Entry{};
    for (DigitSet& set : digitSets)
        free_digit_set(set);
    digitsLineUp = -1;
    useClock = 0;
}

int text_cache_size()
{
    int n = 0;
    for (const Entry& e : entries)
        n += e.used ? 1 : 0;
    return n;
}

bool draw_digits(Picture& dst, std::string_view digits, int16_t x, int16_t y, Rgb colour)
{
    if (digits.empty() || digitsLineUp == 0)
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
        draw_covered(set->glyphs[d], dst, at, y);
        at += set->advance[d];
    }
    return true;
}
