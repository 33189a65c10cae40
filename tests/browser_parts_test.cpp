// Tests of what the browser build puts in place of the desktop's libraries (texts set from glyph
// pictures, BMP pictures read without a picture library), each against the library it stands in
// for, and of the links that carry replays, against zlib's inflater.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include <zlib.h>

#include "core/bmp.h"
#include "core/deflate.h"
#include "core/glyph_atlas.h"
#include "core/le_bytes.h"
#include "platform/image_file.h"
#include "platform/text.h"
#include "replay/replay.h"
#include "replay/replay_link.h"
#include "render/surface.h"

namespace {

std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string ATLAS_PATH = std::string(CLIFFHOP_BUILD_DIR) + "/web/Digirtu_.ttf.glyphs";

void expect_same_picture(const Picture& a, const Picture& b, const std::string& what)
{
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            const size_t i = static_cast<size_t>(y) * a.pitch + x, j = static_cast<size_t>(y) * b.pitch + x;
            ASSERT_EQ(a.pixels[i], b.pixels[j]) << what << " at " << x << "," << y;
            if (!a.coverage.empty() || !b.coverage.empty()) {
                ASSERT_EQ(a.coverage[i], b.coverage[j]) << what << " coverage at " << x << "," << y;
            }
        }
}

class GlyphAtlasText : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>(true);
        ASSERT_TRUE(glyph_atlas_from_bytes(file_bytes(ATLAS_PATH), atlas)) << ATLAS_PATH;
        open_game_font();
        ASSERT_TRUE(font_open());
    }
    void TearDown() override
    {
        close_game_font();
        work.reset();
    }
    void expect_same_text(const std::string& text, uint8_t r, uint8_t g, uint8_t b)
    {
        int w1 = -1, h1 = -1, w2 = -2, h2 = -2;
        measure_text(text, &w1, &h1);
        atlas_measure(atlas, text, &w2, &h2);
        ASSERT_EQ(w1, w2) << "\"" << text << "\"";
        ASSERT_EQ(h1, h2) << "\"" << text << "\"";
        expect_same_picture(render_text(text, r, g, b), atlas_render(atlas, text, r, g, b), "\"" + text + "\"");
    }
    std::unique_ptr<TempWorkDir> work;
    GlyphAtlas atlas;
};

TEST_F(GlyphAtlasText, EveryCharacterAloneAndEveryPairOfPrintablesAsTheFontLibrarySetsThem)
{
    for (int c = 1; c < 256; c++)
        ASSERT_NO_FATAL_FAILURE(expect_same_text(std::string(1, static_cast<char>(c)), 255, 255, 255));
    // Pairs show the pen's moves and inks that overlap or overhang the text's box.
    for (int a = 32; a < 127; a++)
        for (int b = 32; b < 127; b++)
            ASSERT_NO_FATAL_FAILURE(
                expect_same_text(std::string{static_cast<char>(a), static_cast<char>(b)}, 20, 200, 90));
}

TEST_F(GlyphAtlasText, TheGamesOwnTextsAndSomeAwkwardOnes)
{
    for (const std::string& text :
         {std::string("Start Game"), std::string("Replay Game"), std::string("Score: 1234567"),
          std::string("Press Fire to Start"), std::string("jjj///___,,,"), std::string("WAVE  AVATAR  Tj"),
          std::string(" leading and trailing  "), std::string("\xE9t\xE9 \xFC\xDF\xF1"), std::string(200, 'M')})
        ASSERT_NO_FATAL_FAILURE(expect_same_text(text, 250, 180, 10));
    // The library reads a C string: a text stops at its first zero byte.
    int w = 0;
    atlas_measure(atlas, std::string("ab\0cd", 5), &w, nullptr);
    int expected = 0;
    measure_text("ab", &expected, nullptr);
    EXPECT_EQ(w, expected);
    EXPECT_TRUE(picture_empty(atlas_render(atlas, "", 1, 2, 3)));
}

TEST(GlyphAtlasFile, RoundTripsAndRefusesEveryCutOrGrownCopy)
{
    const std::vector<uint8_t> bytes = file_bytes(ATLAS_PATH);
    GlyphAtlas atlas;
    ASSERT_TRUE(glyph_atlas_from_bytes(bytes, atlas));
    EXPECT_EQ(glyph_atlas_bytes(atlas), bytes);
    for (size_t cut : {size_t{0}, size_t{3}, size_t{16}, bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_FALSE(glyph_atlas_from_bytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), atlas)) << cut;
        EXPECT_EQ(atlas.height, 0);
    }
    std::vector<uint8_t> grown = bytes;
    grown.push_back(0);
    EXPECT_FALSE(glyph_atlas_from_bytes(grown, atlas));
}

TEST(BmpBytes, EveryGamePictureReadsAsTheDesktopLibraryReadsIt)
{
    use_dummy_drivers();
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(CLIFFHOP_GAME_DATA) + "/Images")) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".bmp")
            continue;
        const Picture expected = load_picture_file(path);
        ASSERT_FALSE(picture_empty(expected)) << path;
        ASSERT_NO_FATAL_FAILURE(expect_same_picture(picture_from_bmp(file_bytes(path)), expected, path));
        pictures++;
    }
    EXPECT_GT(pictures, 5);
}

TEST(BmpBytes, WrittenPicturesAndTopDownOnesReadBackAndDamagedOnesAreRefused)
{
    use_dummy_drivers();
    TempWorkDir work(false);
    Picture p = make_picture(7, 3);   // an odd width: rows are padded to 4 bytes
    for (size_t i = 0; i < p.pixels.size(); i++)
        p.pixels[i] = rgb565(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11), static_cast<uint8_t>(255 - i * 5));
    ASSERT_TRUE(save_picture_file(p, "p.bmp"));
    std::vector<uint8_t> bytes = file_bytes("p.bmp");
    expect_same_picture(picture_from_bmp(bytes), p, "written");

    // The same rows stored top row first, as a negative height says.
    std::vector<uint8_t> flipped = bytes;
    const uint32_t offset = get_le32(bytes.data() + 10);
    const size_t pitch = 24;
    for (int y = 0; y < 3; y++)
        std::copy_n(bytes.begin() + offset + (2 - y) * pitch, pitch, flipped.begin() + offset + y * pitch);
    put_le32(flipped.data() + 22, static_cast<uint32_t>(-3));
    expect_same_picture(picture_from_bmp(flipped), p, "top down");

    for (size_t cut : {size_t{0}, size_t{2}, size_t{30}, bytes.size() - 4})
        EXPECT_TRUE(picture_empty(picture_from_bmp(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)))) << cut;
    std::vector<uint8_t> huge = bytes;
    put_le32(huge.data() + 18, 100000);
    put_le32(huge.data() + 22, 100000);
    EXPECT_TRUE(picture_empty(picture_from_bmp(huge)));
    std::vector<uint8_t> palette = bytes;
    put_le16(palette.data() + 28, 8);
    EXPECT_TRUE(picture_empty(picture_from_bmp(palette)));
}

}  // namespace

namespace {

std::vector<uint8_t> zlib_inflate(const std::vector<uint8_t>& packed)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);   // a raw deflate stream, as browsers read "deflate-raw"
    std::vector<uint8_t> out(REPLAY_LINK_BYTES_MAX);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

std::vector<uint8_t> a_replay(uint32_t seed, size_t blocks)
{
    std::vector<uint8_t> bytes(REPLAY_HEADER_BYTES + blocks * REPLAY_BLOCK_BYTES, 0);
    put_le32(&bytes[0], 1);
    put_le32(&bytes[4], seed);
    put_le32(&bytes[24], 2);   // Arcade
    put_le32(&bytes[28], 1);   // Hard
    for (size_t i = REPLAY_HEADER_BYTES; i + 1 < bytes.size() - 300; i += 2) {
        bytes[i] = static_cast<uint8_t>(1 + (i * 7 + seed) % 40);
        bytes[i + 1] = static_cast<uint8_t>((i * 13 + seed) % 3 == 0 ? 0x01 : 0x11);
    }
    return bytes;
}

}  // namespace

TEST(ReplayLinks, PackedWithDeflateThatAnyInflaterReadsAndOursReadsBack)
{
    std::vector<std::vector<uint8_t>> inputs = {{}, {42}, std::vector<uint8_t>(70000, 0), a_replay(7, 1), a_replay(99, 9)};
    std::vector<uint8_t> noise(5000);
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    inputs.push_back(noise);
    for (const std::vector<uint8_t>& in : inputs) {
        const std::vector<uint8_t> packed = deflate_bytes(in);
        EXPECT_EQ(zlib_inflate(packed), in) << in.size();
        std::vector<uint8_t> back;
        ASSERT_TRUE(inflate_bytes(packed, back, REPLAY_LINK_BYTES_MAX)) << in.size();
        EXPECT_EQ(back, in);
        if (!in.empty()) {
            EXPECT_FALSE(inflate_bytes(packed, back, in.size() - 1)) << "the limit holds";
        }
    }
}

TEST(ReplayLinks, CarryTheWholeFileAndRefuseAnythingElse)
{
    TempWorkDir work(false);
    for (size_t blocks : {size_t{1}, size_t{3}}) {
        const std::vector<uint8_t> replay = a_replay(1234, blocks);
        write_file("r", std::string(replay.begin(), replay.end()));
        const std::string link = replay_link_for_file("r", "http://127.0.0.1:8000/");
        ASSERT_EQ(link.rfind("http://127.0.0.1:8000/#rc=", 0), 0u) << link;
        EXPECT_EQ(link[link.find("#rc=") + 4 + 6], '~') << "packed: " << link;
        EXPECT_LT(link.size(), replay.size()) << "the padding packs away";
        EXPECT_EQ(link.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_~", link.find("#rc=") + 4),
                  std::string::npos);
        ASSERT_EQ(replay_link_to_file(link, "back"), LINK_CHECKED);
        EXPECT_EQ(read_file("back"), read_file("r"));
    }
    // Unpacked when packing does not pay: the check (CRC-32 of 01 00 00 00 FF, 0xD6403120), then the
    // bytes as they are; followed by another parameter, which is not part of the replay.
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t> five = {1, 0, 0, 0, 0xFF};
    EXPECT_EQ(replay_link_fragment(five), "#rc=1kAxIA" "AQAAAP8");
    EXPECT_EQ(replay_link_bytes("x#rc=1kAxIAAQAAAP8&t=3", bytes), LINK_CHECKED);
    EXPECT_EQ(bytes, five);
    // The first form of links, without a check, still reads: it is said to be unchecked.
    EXPECT_EQ(replay_link_bytes("x#r=AQAAAP8&t=3", bytes), LINK_UNCHECKED);
    EXPECT_EQ(bytes, five);

    write_file("keep", "the player's own file");
    for (const std::string& bad : {std::string("http://host/"), std::string("#r="), std::string("#r=@@@@"),
                                   std::string("#r=A"), std::string("#r=~AAAA"), std::string("#r=AQAAAP8"),
                                   std::string("#rc="), std::string("#rc=1kAxIA"), std::string("#rc=1kAxIAAQAAAP8"),
                                   replay_link_fragment(std::vector<uint8_t>(60, 0))}) {
        EXPECT_EQ(replay_link_to_file(bad, "keep"), LINK_NO_REPLAY) << bad;
        EXPECT_TRUE(replay_link_bytes(bad, bytes) == LINK_NO_REPLAY ? bytes.empty() : true) << bad;
        EXPECT_EQ(read_file("keep"), "the player's own file") << bad;
        EXPECT_EQ(file_size("keep.part"), -1) << bad;
    }
    // A first-form link whose deflate stream goes wrong after a while (found by the fuzzer) gives
    // nothing, not what came before.
    const std::string cut = "#r=~Y2RgYHBiZ_jQA2SAcJC_fwhQiIEJRECBLReEPsMDoRkZGUcxfqxAsh5BsuxJYFTEYZcgowCGWCJjAFA9SC6AMRCnV3A0pkYxBDONhgEEK-Bgk4xHwSgYGgAA";
    EXPECT_EQ(replay_link_bytes(cut, bytes), LINK_NO_REPLAY);
    EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes from " << cut;
    write_file("notreplay", std::string(60, '\0'));
    EXPECT_EQ(replay_link_for_file("notreplay", ""), "");
    EXPECT_EQ(replay_link_for_file("missing", ""), "");
}

// A link copied by hand or by a chat program may come with one character changed: it must then
// play nothing, rather than another game or the same game read through a damaged link. Every
// position of the fragment, every character a link may hold and a few it may not; links of a short
// game (its bytes as they are) and of longer ones (deflated).
TEST(ReplayLinks, NoLinkWithOneCharacterChangedCarriesAnything)
{
    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_~&=#%.";
    std::vector<uint8_t> tiny = a_replay(5, 1);
    tiny.resize(60);   // a header and a few bytes of input: too short to pack
    size_t changes = 0;
    for (const std::vector<uint8_t>& replay : {tiny, a_replay(77, 1), a_replay(2024, 2)}) {
        const std::string link = "http://127.0.0.1:8000/" + replay_link_fragment(replay);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(replay_link_bytes(link, bytes), LINK_CHECKED);
        ASSERT_EQ(bytes, replay);
        for (size_t at = link.find('#'); at < link.size(); at++)
            for (char c : chars) {
                if (c == link[at])
                    continue;
                std::string changed = link;
                changed[at] = c;
                changes++;
                ASSERT_EQ(replay_link_bytes(changed, bytes), LINK_NO_REPLAY) << "position " << at << " as " << c
                                                                              << ": " << changed;
                ASSERT_TRUE(bytes.empty());
            }
    }
    EXPECT_GT(changes, 10000u);
}
