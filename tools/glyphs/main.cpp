// cliffhop-glyphs: renders every character of the game's font with the real font library, for the browser build.
//
//   cliffhop-glyphs FONT SIZE OUT
//
// The browser has no such library to set the game's texts with; it sets them from these glyphs,
// laid out as the library lays them out, and gets the desktop's pixels.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/glyph_atlas.h"
#include "platform/platform.h"
#include "platform/text.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: cliffhop-glyphs FONT SIZE OUT\n");
        return 2;
    }
    platform_headless(true);
    const int size = std::atoi(argv[2]);
    if (size <= 0 || !open_font(argv[1], size)) {
        std::fprintf(stderr, "cliffhop-glyphs: cannot open %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    GlyphAtlas atlas;
    atlas.size = size;
    for (int c = 1; c < 256; c++) {
        AtlasGlyph& g = atlas.glyphs[static_cast<size_t>(c)];
        const std::string text(1, static_cast<char>(c));
        if (!glyph_metrics(static_cast<uint16_t>(c), &g.minX, &g.advance, &g.maxX))
            continue;
        int w = 0, h = 0;
        measure_text(text, &w, &h);
        if (atlas.height == 0)
            atlas.height = h;
        // A glyph without width renders as nothing at all; it still moves no pen and measures.
        const Picture alone = render_text(text, 255, 255, 255);
        if (h != atlas.height || (!picture_empty(alone) && (alone.height != h || alone.coverage.empty()))) {
            std::fprintf(stderr, "cliffhop-glyphs: character %d is %d high, not %d\n", c, h, atlas.height);
            return 1;
        }
        g.present = true;
        // Alone, the glyph's ink starts at column max(min_x, 0) of the rendering.
        const int from = g.minX > 0 ? g.minX : 0;
        g.stampWidth = alone.width > from ? alone.width - from : 0;
        for (int y = 0; y < alone.height && g.stampWidth > 0; y++)
            for (int x = from; x < alone.width; x++)
                g.stamp.push_back(alone.coverage[static_cast<size_t>(y) * alone.pitch + x]);
    }
    for (int a = 1; a < 256; a++)
        for (int b = 1; b < 256; b++) {
            const int delta = kerning_between(static_cast<uint16_t>(a), static_cast<uint16_t>(b));
            if (delta != 0)
                atlas.kerning.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), delta});
        }
    close_font();
    platform_stop();
    const std::vector<uint8_t> bytes = glyph_atlas_bytes(atlas);
    std::FILE* f = std::fopen(argv[3], "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cliffhop-glyphs: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%s: %zu bytes, %zu kerning pairs\n", argv[3], bytes.size(), atlas.kerning.size());
    return 0;
}
