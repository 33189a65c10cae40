// The level scripts: one per mood, each naming its picture, its terrain colour pairs and ship colours.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets.h"
#include "bmp.h"
#include "contrast.h"

namespace {

struct Triple {
    int r, g, b;
};

struct ColourPair {
    Triple edge, fill;
};

struct LevelScript {
    const char* file;      // in "bscript/"
    const char* comment;   // one or two lines, each written as a "#" comment
    const char* picture;   // in "Images/"
    std::vector<ColourPair> pairs;
    std::vector<Triple> ships;
};

// Terrain is drawn as outlined blocks over the picture: the fills stand apart from the picture's
// tones and the edges are a step lighter or darker, so the blocks read as rock. The edge alone draws
// thin blocks and the line that ends each section, so it must stand out by itself: light on the dark
// pictures, dark on the pale ones (ice, desert, forest). The tool checks it (contrast.h). The ship is a thin
// outline flying over the picture, so its colours are the picture's strongest contrast. No channel
// triple is near black: black is empty space to the game.
const std::vector<LevelScript> scripts = {
    {"night.lev", "Night sky: moonlit stone over dark blue hills.\nLight rock, warm ship colours.", "night.bmp",
     {{{206, 214, 236}, {112, 122, 160}}, {{236, 206, 130}, {150, 116, 70}}, {{176, 232, 206}, {70, 128, 110}},
      {{220, 190, 236}, {118, 92, 140}}},
     {{255, 236, 80}, {255, 255, 255}, {255, 150, 60}}},
    {"dusk.lev", "Dusk: dark violet rock rimmed with sunset light.\nThe ship stays cool and bright.", "dusk.bmp",
     {{{255, 196, 120}, {86, 46, 98}}, {{255, 140, 160}, {60, 36, 84}}, {{250, 226, 160}, {118, 56, 72}},
      {{200, 170, 255}, {54, 40, 110}}},
     {{255, 255, 255}, {120, 255, 255}, {200, 255, 120}}},
    {"cave.lev", "Cave: ochre, slate and rust rock in the dark.", "cave.bmp",
     {{{232, 192, 120}, {170, 120, 62}}, {{186, 186, 206}, {102, 102, 124}}, {{232, 144, 86}, {150, 70, 42}},
      {{200, 226, 150}, {108, 130, 70}}},
     {{90, 240, 255}, {160, 255, 100}, {255, 255, 255}}},
    {"sea.lev", "Sea: coral, sand and sea-foam under the waves.", "sea.bmp",
     {{{255, 170, 150}, {200, 84, 84}}, {{250, 232, 170}, {200, 170, 110}}, {{170, 250, 210}, {60, 150, 120}},
      {{255, 200, 110}, {190, 110, 50}}},
     {{255, 240, 60}, {255, 255, 255}, {255, 140, 40}}},
    {"ice.lev", "Ice: blue, slate, teal and violet blocks rimmed dark on a bright glacier.\nDark, strong ship colours.",
     "ice.bmp",
     {{{20, 50, 110}, {70, 120, 180}}, {{30, 40, 60}, {100, 116, 136}}, {{10, 70, 80}, {50, 140, 150}},
      {{50, 30, 100}, {110, 90, 170}}},
     {{220, 20, 40}, {110, 0, 150}, {10, 30, 110}}},
    {"desert.lev", "Desert: red sandstone and dark basalt under a hot sky, rimmed dark against the sand.",
     "desert.bmp",
     {{{100, 40, 20}, {170, 80, 46}}, {{50, 35, 30}, {100, 72, 60}}, {{80, 30, 80}, {130, 75, 130}},
      {{35, 45, 75}, {80, 100, 130}}},
     {{20, 40, 170}, {150, 0, 70}, {0, 110, 100}}},
    {"volcano.lev", "Volcano: basalt and obsidian with glowing seams.", "volcano.bmp",
     {{{255, 150, 50}, {80, 80, 92}}, {{255, 90, 40}, {70, 50, 82}}, {{232, 212, 190}, {130, 120, 110}},
      {{255, 220, 90}, {110, 60, 50}}},
     {{100, 240, 255}, {255, 255, 255}, {200, 255, 80}}},
    {"forest.lev", "Forest: moss, bark and river stone rimmed dark in the morning mist.", "forest.bmp",
     {{{30, 50, 20}, {96, 140, 70}}, {{50, 30, 15}, {130, 90, 50}}, {{40, 40, 40}, {130, 130, 120}},
      {{60, 25, 50}, {150, 90, 130}}},
     {{230, 20, 30}, {255, 60, 210}, {60, 20, 120}}},
    {"space.lev", "Space: steel, copper and jade hulks drifting past a ringed planet.", "space.bmp",
     {{{206, 214, 236}, {94, 104, 134}}, {{255, 200, 120}, {150, 98, 58}}, {{160, 250, 200}, {50, 120, 100}},
      {{255, 160, 210}, {128, 60, 108}}},
     {{255, 240, 80}, {255, 255, 255}, {90, 240, 255}}},
    {"aurora.lev", "Aurora: frost, amber and violet rock under the northern lights.", "aurora.bmp",
     {{{230, 240, 255}, {100, 120, 150}}, {{255, 220, 160}, {150, 110, 76}}, {{210, 170, 255}, {92, 70, 150}},
      {{170, 210, 230}, {60, 96, 120}}},
     {{255, 90, 90}, {255, 240, 100}, {255, 255, 255}}},
};

std::string script_text(const LevelScript& s)
{
    std::string out;
    std::string comment = s.comment;
    size_t start = 0;
    while (start <= comment.size()) {
        size_t end = comment.find('\n', start);
        if (end == std::string::npos)
            end = comment.size();
        out += "# " + comment.substr(start, end - start) + "\n";
        start = end + 1;
    }
    char buf[128];
    out += std::string(s.picture) + "\n";
    out += "\n# colour pairs: edge red green blue, fill red green blue\n";
    std::snprintf(buf, sizeof buf, "%zu\n", s.pairs.size());
    out += buf;
    for (const ColourPair& p : s.pairs) {
        std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d\n", p.edge.r, p.edge.g, p.edge.b, p.fill.r, p.fill.g,
                      p.fill.b);
        out += buf;
    }
    out += "\n# ship colours: red green blue\n";
    std::snprintf(buf, sizeof buf, "%zu\n", s.ships.size());
    out += buf;
    for (const Triple& t : s.ships) {
        std::snprintf(buf, sizeof buf, "%d %d %d\n", t.r, t.g, t.b);
        out += buf;
    }
    return out;
}

// A colour as the 16-bit screen shows it.
Rgb8 on_screen(const Triple& t)
{
    return {expand5(t.r >> 3), expand6(t.g >> 2), expand5(t.b >> 3)};
}

// Every edge colour must stand out from the level's picture as the game shows it (already written
// to Images/), or the rock and the line that ends each section are lost in the picture. Returns one
// line per edge that does not.
std::string contrast_faults(const std::string& dir, const LevelScript& s)
{
    Picture picture = read_bmp24(dir + "/Images/" + s.picture);
    std::vector<Rgb8> pixels;
    for (const Colour& c : picture.pixels)
        pixels.push_back({uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    std::string faults;
    for (size_t i = 0; i < s.pairs.size(); i++) {
        const Triple& e = s.pairs[i].edge;
        double contrast = contrast_against(pixels, on_screen(e));
        if (contrast < ROCK_EDGE_CONTRAST_MIN) {
            char text[256];
            std::snprintf(text, sizeof text, "\n  %s: the edge %d %d %d of pair %zu stands out %.2f:1 from %s, less than %.2f:1",
                          s.file, e.r, e.g, e.b, i + 1, contrast, s.picture, ROCK_EDGE_CONTRAST_MIN);
            faults += text;
        }
    }
    return faults;
}

} // namespace

void make_level_scripts(const std::string& dir)
{
    std::string faults;
    for (const LevelScript& s : scripts)
        faults += contrast_faults(dir, s);
    if (!faults.empty())
        throw std::runtime_error("rock that would not stand out from its picture:" + faults);
    for (const LevelScript& s : scripts) {
        std::string path = dir + "/bscript/" + s.file;
        std::string text = script_text(s);
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
        if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
            throw std::runtime_error("cannot write " + path);
    }
}
