// The shipped game data: level scripts, their colours and every picture the game loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "assets/contrast.h"
#include "platform/image_file.h"
#include "render/surface.h"
#include "terrain/level_script.h"
#include "shell/main_loop.h"

namespace fs = std::filesystem;

namespace {

const std::string data_dir = CLIFFHOP_GAME_DATA;

std::vector<std::string> shipped_scripts()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_dir + "/bscript"))
        if (entry.path().extension() == ".lev")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A script read independently of the game's reader: the meaningful lines split into words.
struct ParsedScript {
    std::string picture;
    std::vector<std::vector<int>> pairs;   // six numbers each
    std::vector<std::vector<int>> ships;   // three numbers each
};

ParsedScript parse_script(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string word;
        while (words >> word)
            w.push_back(word);
        if (!w.empty() && w[0][0] != '#')
            lines.push_back(w);
    }
    ParsedScript s;
    size_t at = 0;
    auto numbers = [&](size_t n) {
        std::vector<int> v;
        for (size_t i = 0; i < n && at < lines.size() && i < lines[at].size(); i++)
            v.push_back(std::atoi(lines[at][i].c_str()));
        at++;
        return v;
    };
    if (lines.empty())
        return s;
    s.picture = lines[at++][0];
    int pairs = numbers(1).at(0);
    for (int i = 0; i < pairs; i++)
        s.pairs.push_back(numbers(6));
    int ships = numbers(1).at(0);
    for (int i = 0; i < ships; i++)
        s.ships.push_back(numbers(3));
    return s;
}

Picture load_picture(const std::string& path)
{
    return load_picture_file(path);
}

uint16_t pixel16(const Picture& p, int x, int y)
{
    return picture_row(p, y)[x];
}

} // namespace

TEST(LevelScripts, AtLeastEightShipWithTheirPictures)
{
    std::vector<std::string> names = shipped_scripts();
    EXPECT_GE(names.size(), 8u);
    std::set<std::string> pictures;
    for (const std::string& name : names) {
        ParsedScript s = parse_script(data_dir + "/bscript/" + name);
        EXPECT_TRUE(fs::exists(data_dir + "/Images/" + s.picture)) << name << " names " << s.picture;
        EXPECT_GE(s.pairs.size(), 2u) << name;
        EXPECT_GE(s.ships.size(), 2u) << name;
        pictures.insert(s.picture);
    }
    EXPECT_EQ(pictures.size(), names.size()) << "every mood has a picture of its own";
}

// Pixel value 0 is empty space to the terrain and the colour key of the terrain layer: a colour that
// maps to it would draw invisible, passable rock (or a ship that cannot be seen).
TEST(LevelScripts, NoColourMapsToEmpty)
{
    {
        for (const std::string& name : shipped_scripts()) {
            ParsedScript script = parse_script(data_dir + "/bscript/" + name);
            std::vector<std::vector<int>> triples;
            for (const auto& p : script.pairs) {
                ASSERT_EQ(p.size(), 6u) << name;
                triples.push_back({p[0], p[1], p[2]});
                triples.push_back({p[3], p[4], p[5]});
            }
            for (const auto& t : script.ships) {
                ASSERT_EQ(t.size(), 3u) << name;
                triples.push_back(t);
            }
            for (const auto& t : triples) {
                for (int v : t)
                    EXPECT_TRUE(v >= 0 && v <= 255) << name << ": " << v;
                const uint16_t mapped = rgb565(uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]));
                EXPECT_NE(mapped, 0u) << name << ": " << t[0] << " " << t[1] << " " << t[2];
            }
        }
    }
}

class ShippedScripts : public GameTest {};

TEST_F(ShippedScripts, EachReadsWithTheGameReader)
{
    for (const std::string& name : shipped_scripts()) {
        std::string path = "bscript/" + name;
        ParsedScript expected = parse_script(path);
        ASSERT_EQ(level_script_read(world, path), 1) << name;
        EXPECT_EQ(world.level.backgroundName, expected.picture) << name;
        ASSERT_EQ(world.level.pairCount, int32_t(expected.pairs.size())) << name;
        ASSERT_EQ(world.level.shipColourCount, int32_t(expected.ships.size())) << name;
        for (size_t i = 0; i < expected.pairs.size(); i++) {
            const auto& p = expected.pairs[i];
            EXPECT_EQ(world.level.edgeColours[i], rgb565(uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])));
            EXPECT_EQ(world.level.fillColours[i], rgb565(uint8_t(p[3]), uint8_t(p[4]), uint8_t(p[5])));
            EXPECT_NE(world.level.edgeColours[i], 0) << name;
            EXPECT_NE(world.level.fillColours[i], 0) << name;
        }
        for (size_t i = 0; i < expected.ships.size(); i++)
            EXPECT_NE(world.level.shipColours[i], 0) << name;
    }
}

TEST(RockContrast, MeasuresLuminanceAgainstMostOfThePicture)
{
    const Rgb8 black = {0, 0, 0}, white = {255, 255, 255}, snow = {226, 242, 252}, ice_edge = {150, 200, 240},
               navy = {20, 50, 110}, night = {18, 26, 70}, moon = {244, 240, 218};
    EXPECT_NEAR(contrast_ratio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(snow, snow), 1.0, 1e-9);
    // Pure green is far lighter than pure blue of the same strength: luminance, not channel sums.
    EXPECT_GT(contrast_ratio({0, 255, 0}, black), 3 * contrast_ratio({0, 0, 255}, black));

    struct Case {
        const char* what;
        std::vector<Rgb8> picture;
        Rgb8 edge;
        bool stands_out;
    };
    const std::vector<Rgb8> glacier(100, snow);
    std::vector<Rgb8> mostly_snow(100, snow);
    std::fill(mostly_snow.begin(), mostly_snow.begin() + 49, night);   // a dark patch under half the picture
    std::vector<Rgb8> mostly_night(100, night);
    std::fill(mostly_night.begin(), mostly_night.begin() + 49, snow);
    const Case cases[] = {
        {"pale edge on a pale glacier", glacier, ice_edge, false},
        {"dark edge on a pale glacier", glacier, navy, true},
        {"pale edge on a moonlit night", std::vector<Rgb8>(100, night), moon, true},
        {"dark edge on a picture more than half pale", mostly_snow, navy, true},
        {"dark edge on a picture more than half dark", mostly_night, navy, false},
        {"nothing to stand out from", {}, navy, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contrast_against(c.picture, c.edge) >= ROCK_EDGE_CONTRAST_MIN, c.stands_out) << c.what;
}

// The rule the asset tool applies, checked again from the shipped files: every level's rock edges,
// as a 16-bit screen shows them, against its picture as the screen shows it.
TEST(Pictures, EveryLevelsRockEdgesStandOutFromItsPicture)
{
    auto as_seen = [](uint16_t pixel) {
        const Rgb c = rgb_of(pixel);
        return Rgb8{c.r, c.g, c.b};
    };
    auto on_screen = [&](int r, int g, int b) { return as_seen(rgb565(uint8_t(r), uint8_t(g), uint8_t(b))); };
    for (const std::string& name : shipped_scripts()) {
        SCOPED_TRACE(name);
        ParsedScript script = parse_script(data_dir + "/bscript/" + name);
        const Picture picture = load_picture(data_dir + "/Images/" + script.picture);
        ASSERT_FALSE(picture_empty(picture));
        std::vector<Rgb8> pixels;
        for (int y = 0; y < picture.height; y++)
            for (int x = 0; x < picture.width; x++)
                pixels.push_back(as_seen(pixel16(picture, x, y)));
        ASSERT_FALSE(script.pairs.empty());
        for (const auto& p : script.pairs) {
            ASSERT_EQ(p.size(), 6u);
            EXPECT_GE(contrast_against(pixels, on_screen(p[0], p[1], p[2])), ROCK_EDGE_CONTRAST_MIN)
                << "edge " << p[0] << " " << p[1] << " " << p[2];
        }
    }
}

TEST(Pictures, EveryPictureLoadsWithItsSize)
{
    struct Case {
        std::string file;
        int w, h;
    };
    std::vector<Case> cases = {{"Title.bmp", 160, 120}, {"back0.bmp", 160, 120}, {"BottomBar.bmp", 320, 22},
                               {"keyback.bmp", 16, 16}, {"keyok.bmp", 16, 16}};
    for (const std::string& name : shipped_scripts())
        cases.push_back({parse_script(data_dir + "/bscript/" + name).picture, 160, 120});
    for (const Case& c : cases) {
        const Picture s = load_picture(data_dir + "/Images/" + c.file);
        ASSERT_FALSE(picture_empty(s)) << c.file;
        EXPECT_EQ(s.width, c.w) << c.file;
        EXPECT_EQ(s.height, c.h) << c.file;
    }
}

// The HUD bar is blended with key 12: that value may only appear in the rounded top corners, or the
// playfield would show through holes behind the numbers.
TEST(Pictures, HudBarIsTransparentOnlyInItsCorners)
{
    {
        const Picture bar = load_picture(data_dir + "/Images/BottomBar.bmp");
        ASSERT_FALSE(picture_empty(bar));
        int corner = 0;
        for (int y = 0; y < 15; y++)
            for (int x = 0; x < 320; x++)
                if (pixel16(bar, x, y) == 12) {
                    EXPECT_TRUE(y <= 1 && (x <= 2 || x >= 317)) << " at " << x << "," << y;
                    corner++;
                }
        EXPECT_GT(corner, 0);
        // behind each number the bar is light, so black digits read on it
        for (int x : {18, 80, 164, 216, 270})
            for (int y = 4; y < 14; y++) {
                const Rgb c = rgb_of(pixel16(bar, x + 4, y));
                EXPECT_GT(c.r + c.g + c.b, 3 * 200) << " at " << x + 4 << "," << y;
            }
    }
}

// The keys are keyed on white: their border must be pure white and their face must not be.
TEST(Pictures, KeyboardKeysAreDrawnOnWhite)
{
    const uint16_t white = rgb565(255, 255, 255);
    for (const char* file : {"keyback.bmp", "keyok.bmp"}) {
        const Picture key = load_picture(data_dir + "/Images/" + file);
        ASSERT_FALSE(picture_empty(key));
        int solid = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                bool border = x == 0 || y == 0 || x == 15 || y == 15;
                if (border)
                    EXPECT_EQ(pixel16(key, x, y), white) << file << " at " << x << "," << y;
                else if (pixel16(key, x, y) != white)
                    solid++;
            }
        EXPECT_GT(solid, 60) << file;
    }
}

// The same commit must give the same game data, byte for byte: a fresh run of the tool writes
// exactly the files the build made.
TEST(AssetTool, OutputIsDeterministic)
{
    TempWorkDir work(false);
    std::string tool = std::string(CLIFFHOP_BUILD_DIR) + "/tools/cliffhop-assets";
    ASSERT_EQ(std::system((tool + " " + work.path() + "/again >/dev/null").c_str()), 0);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(work.path() + "/again")) {
        if (!entry.is_regular_file())
            continue;
        std::string rel = fs::relative(entry.path(), work.path() + "/again").string();
        EXPECT_EQ(read_file(entry.path().string()), read_file(data_dir + "/" + rel)) << rel;
        compared++;
    }
    EXPECT_GT(compared, 0);
}
