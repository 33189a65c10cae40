// Text set from glyph pictures made ahead of time: the same pixels as the font library's, with no font library.
//
// The font library sets a text glyph by glyph: the pen starts pushed right by the first glyph's
// overhang to the left, moves by each advance (and the font's kerning), and every glyph's ink is
// OR-ed into one coverage buffer, row after row of it, so ink past a row's end runs on into the
// next. Measuring walks the same pens. Both are done here the same way, with the glyphs it rendered.
#include "core/glyph_atlas.h"

#include <algorithm>

#include "core/le_bytes.h"

namespace {

constexpr uint8_t MAGIC[4] = {'C', 'H', 'G', 'A'};
constexpr uint32_t VERSION = 2;
// No glyph of a 320 x 240 game is wider or taller than this; a file that says so is damaged.
constexpr int32_t DIMENSION_MAX = 1024;
constexpr uint32_t FACE_LENGTH_MAX = 256;

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    put_le32(b, v);
    out.insert(out.end(), b, b + 4);
}

struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;
    uint32_t u32()
    {
        if (bytes.size() - at < 4 || at > bytes.size()) {
            ok = false;
            return 0;
        }
        at += 4;
        return get_le32(bytes.data() + at - 4);
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint8_t u8()
    {
        if (at >= bytes.size()) {
            ok = false;
            return 0;
        }
        return bytes[at++];
    }
};

int32_t kerning_of(const GlyphAtlas& atlas, uint8_t first, uint8_t second)
{
    for (const AtlasKerning& k : atlas.kerning)
        if (k.first == first && k.second == second)
            return k.delta;
    return 0;
}

// The text up to its first zero byte, as the font library reads a C string.
std::string_view terminated(std::string_view text)
{
    const size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

std::vector<uint8_t> glyph_atlas_bytes(const GlyphAtlas& atlas)
{
    std::vector<uint8_t> out(MAGIC, MAGIC + 4);
    put32(out, VERSION);
    const size_t face_length = std::min<size_t>(atlas.face.size(), FACE_LENGTH_MAX);
    put32(out, static_cast<uint32_t>(face_length));
    out.insert(out.end(), atlas.face.begin(), atlas.face.begin() + static_cast<std::ptrdiff_t>(face_length));
    put32(out, static_cast<uint32_t>(atlas.size));
    put32(out, static_cast<uint32_t>(atlas.height));
    for (const AtlasGlyph& g : atlas.glyphs) {
        out.push_back(g.present ? 1 : 0);
        if (!g.present)
            continue;
        put32(out, static_cast<uint32_t>(g.minX));
        put32(out, static_cast<uint32_t>(g.maxX));
        put32(out, static_cast<uint32_t>(g.advance));
        put32(out, static_cast<uint32_t>(g.stampWidth));
        out.insert(out.end(), g.stamp.begin(), g.stamp.end());
    }
    put32(out, static_cast<uint32_t>(atlas.kerning.size()));
    for (const AtlasKerning& k : atlas.kerning) {
        out.push_back(k.first);
        out.push_back(k.second);
        put32(out, static_cast<uint32_t>(k.delta));
    }
    return out;
}

bool glyph_atlas_from_bytes(const std::vector<uint8_t>& bytes, GlyphAtlas& atlas)
{
    atlas = GlyphAtlas{};
    if (bytes.size() < 16 || !std::equal(MAGIC, MAGIC + 4, bytes.begin()))
        return false;
    Reader in{bytes, 4};
    GlyphAtlas a;
    if (in.u32() != VERSION)
        return false;
    const uint32_t face_length = in.u32();
    if (!in.ok || face_length > FACE_LENGTH_MAX || bytes.size() - in.at < face_length)
        return false;
    a.face.assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(in.at + face_length));
    in.at += face_length;
    a.size = in.i32();
    a.height = in.i32();
    if (a.height <= 0 || a.height > DIMENSION_MAX)
        return false;
    for (AtlasGlyph& g : a.glyphs) {
        g.present = in.u8() == 1;
        if (!in.ok)
            return false;
        if (!g.present)
            continue;
        g.minX = in.i32();
        g.maxX = in.i32();
        g.advance = in.i32();
        g.stampWidth = in.i32();
        const bool sane = g.minX > -DIMENSION_MAX && g.minX < DIMENSION_MAX && g.maxX > -DIMENSION_MAX &&
                          g.maxX < DIMENSION_MAX && g.advance >= 0 && g.advance < DIMENSION_MAX &&
                          g.stampWidth >= 0 && g.stampWidth <= DIMENSION_MAX;
        const size_t n = static_cast<size_t>(g.stampWidth) * static_cast<size_t>(a.height);
        if (!in.ok || !sane || bytes.size() - in.at < n)
            return false;
        g.stamp.assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(in.at + n));
        in.at += n;
    }
    const uint32_t pairs = in.u32();
    if (!in.ok || pairs > 65536)
        return false;
    for (uint32_t i = 0; i < pairs; i++) {
        AtlasKerning k;
        k.first = in.u8();
        k.second = in.u8();
        k.delta = in.i32();
        if (!in.ok || k.delta <= -DIMENSION_MAX || k.delta >= DIMENSION_MAX)
            return false;
        a.kerning.push_back(k);
    }
    if (in.at != bytes.size())
        return false;
    atlas = std::move(a);
    return true;
}

void atlas_measure(const GlyphAtlas& atlas, std::string_view text, int* w, int* h)
{
    text = terminated(text);
    int x = 0, minx = 0, maxx = 0;
    bool missing = atlas.height <= 0;
    uint8_t prev = 0;
    for (size_t i = 0; i < text.size() && !missing; i++) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const AtlasGlyph& g = atlas.glyphs[c];
        if (!g.present) {
            missing = true;
            break;
        }
        if (i > 0)
            x += kerning_of(atlas, prev, c);
        minx = std::min(minx, x + g.minX);
        maxx = std::max(maxx, x + std::max(g.advance, g.maxX));
        x += g.advance;
        prev = c;
    }
    if (w != nullptr)
        *w = missing ? 0 : maxx - minx;
    if (h != nullptr)
        *h = missing ? 0 : atlas.height;
}

Picture atlas_render(const GlyphAtlas& atlas, std::string_view text, uint8_t r, uint8_t g, uint8_t b)
{
    Picture out;
    text = terminated(text);
    int w = 0, h = 0;
    atlas_measure(atlas, text, &w, &h);
    if (text.empty() || w <= 0 || h <= 0)
        return out;
    out = make_picture(w, h);
    std::fill(out.pixels.begin(), out.pixels.end(), rgb565(r, g, b));
    out.coverage.assign(out.pixels.size(), 0);
    // The coverage is one run of w * h values (pitch == width), as the library's buffer is.
    const int64_t end = static_cast<int64_t>(out.pitch) * h;
    int x = 0;
    uint8_t prev = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const AtlasGlyph& glyph = atlas.glyphs[c];
        if (i > 0)
            x += kerning_of(atlas, prev, c);
        if (i == 0 && glyph.minX < 0)
            x -= glyph.minX;
        for (int row = 0; row < h; row++) {
            const uint8_t* src = glyph.stamp.data() + static_cast<size_t>(row) * glyph.stampWidth;
            int64_t at = static_cast<int64_t>(row) * out.pitch + x + glyph.minX;
            for (int col = 0; col < glyph.stampWidth && at < end; col++, at++) {
                if (at >= 0)
                    out.coverage[static_cast<size_t>(at)] |= src[col];
            }
        }
        x += glyph.advance;
        prev = c;
    }
    return out;
}
