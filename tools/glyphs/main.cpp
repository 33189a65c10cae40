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
#include "platform/font_glyphs.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: cliffhop-glyphs FONT SIZE OUT\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    GlyphAtlas atlas;
    if (size <= 0 || !font_glyphs(argv[1], size, atlas)) {
        std::fprintf(stderr, "cliffhop-glyphs: cannot render %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    const std::vector<uint8_t> bytes = glyph_atlas_bytes(atlas);
    std::FILE* f = std::fopen(argv[3], "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cliffhop-glyphs: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%s: %zu bytes, %zu kerning pairs\n", argv[3], bytes.size(), atlas.kerning.size());
    return 0;
}
