// Level scripts: the directory listing, the line reader, the grammar and every error message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>
#include <sys/stat.h>

#include "fixture.h"
#include "core/game_record.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "terrain/generate.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"
#include "shell/main_loop.h"

namespace fs = std::filesystem;

namespace {

// Each argument is narrowed to uint8_t before rgb565, so it wraps modulo 256: rgb(300, -1, 7)
// builds the same colour as rgb(44, 255, 7). The expected values below lean on this wrap.
uint16_t rgb(int r, int g, int b)
{
    return rgb565(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// Runs the reader on a script with the given text and returns what it printed.
std::string read_script(const std::string& text, int* result, const std::string& path = "test.lev")
{
    // The default path "test.lev" lies outside bscript, so these scripts never show up in a
    // directory scan.
    write_file(path, text);
    // Capture starts after the file is written, so the returned text holds only what
    // level_script_read printed.
    testing::internal::CaptureStdout();
    *result = level_script_read(world, path);
    return testing::internal::GetCapturedStdout();
}

// The layout is a picture name, a pair count, one line per pair, a ship colour count, then one
// line per ship colour. Each pair line holds six numbers: the first three are the edge colour and
// the last three the fill colour.
const char* const EXAMPLE =
    "back3.bmp\n"
    "2\n"
    "255 255 255 128 128 128\n"
    "90 60 30 200 150 100\n"
    "1\n"
    "255 255 0\n";

class LevelScriptTest : public GameTest {
protected:
    // Each test starts with an empty bscript and empty level colours. A passing check therefore
    // reflects what that test's own read stored, not values left by an earlier test.
    void SetUp() override
    {
        GameTest::SetUp();
        // The scripts of these tests live in a directory of their own, never in the game data.
        fs::remove("bscript");
        fs::create_directory("bscript");
        world.level.backgroundName.clear();
        world.level.pairCount = 0;
        world.level.edgeColours.clear();
        world.level.fillColours.clear();
        world.level.shipColourCount = 0;
        world.level.shipColours.clear();
    }
};

}  // namespace

TEST_F(LevelScriptTest, ReadsTheExampleScript)
{
    int ok = 0;
    std::string out = read_script(EXAMPLE, &ok);
    EXPECT_EQ(ok, 1);
    // Only the picture line and the pair count line are echoed; the ship colour count is never
    // printed.
    EXPECT_EQ(out, "Background Image: back3.bmp\nnumber of colours: 2\n");
    EXPECT_EQ(world.level.backgroundName, "back3.bmp");
    ASSERT_EQ(world.level.pairCount, 2);
    EXPECT_EQ(world.level.edgeColours, (std::vector<uint16_t>{rgb(255, 255, 255), rgb(90, 60, 30)}));
    EXPECT_EQ(world.level.fillColours, (std::vector<uint16_t>{rgb(128, 128, 128), rgb(200, 150, 100)}));
    ASSERT_EQ(world.level.shipColourCount, 1);
    EXPECT_EQ(world.level.shipColours, (std::vector<uint16_t>{rgb(255, 255, 0)}));
}

TEST_F(LevelScriptTest, CommentsBlanksAndExtraWordsReadTheSame)
{
    int ok = 0;
    std::string out = read_script(
        "# a comment first\n"
        "\n"
        "   \t \n"
        "  back1.bmp   more words\n"
        "   # an indented comment\n"
        "1 pair # a hash inside a line is part of it\n"
        "\n"
        "\t10 20 30 40 50 60 70 80\n"
        "#\n"
        "2\n"
        "1 2 3\n"
        "  300 -1 +7 trailing\n"
        "anything after the last ship colour\n",
        &ok);
    EXPECT_EQ(ok, 1);
    // The echo is the whole line with its leading blanks dropped, extra words included. The stored
    // name and the count come only from the first word.
    EXPECT_EQ(out, "Background Image: back1.bmp   more words\nnumber of colours: 1 pair # a hash inside a line is part of it\n");
    EXPECT_EQ(world.level.backgroundName, "back1.bmp");
    ASSERT_EQ(world.level.pairCount, 1);
    EXPECT_EQ(world.level.edgeColours[0], rgb(10, 20, 30));
    EXPECT_EQ(world.level.fillColours[0], rgb(40, 50, 60));
    // "1 pair" still counts as 1, and the pair line's seventh and eighth numbers are ignored, as
    // are the ship line's word "trailing" and the line after the last ship colour.
    ASSERT_EQ(world.level.shipColourCount, 2);
    // Values are taken modulo 256: 300 is 44, -1 is 255.
    EXPECT_EQ(world.level.shipColours[1], rgb(44, 255, 7));
}

TEST_F(LevelScriptTest, EveryBrokenPartHasItsMessage)
{
    struct Case {
        const char* name;
        const char* text;
        // Each case's output holds exactly one "%s", and only the first "%s" is replaced.
        const char* output;   // "%s" stands for the path
    };
    // Each message ends with no newline. A rejected picture name is still echoed, but nothing
    // after it is printed. Counts of 0, negatives, 4097, words and a 20-digit number are all
    // refused, and a line one number short is refused as a missing one would be.
    const Case cases[] = {
        {"empty file", "", "LEV file error with file %s (invalid background filename)."},
        {"only comments", "# nothing\n\n", "LEV file error with file %s (invalid background filename)."},
        {"no count", "back.bmp\n", "Background Image: back.bmp\nLEV file error with file %s (invalid foreground colour number)."},
        {"zero pairs", "back.bmp\n0\n1\n1 2 3\n",
         "Background Image: back.bmp\nnumber of colours: 0\nLEV file error with file %s (invalid foreground colour number)."},
        {"negative pairs", "back.bmp\n-3\n",
         "Background Image: back.bmp\nnumber of colours: -3\nLEV file error with file %s (invalid foreground colour number)."},
        {"absurd pairs", "back.bmp\n4097\n",
         "Background Image: back.bmp\nnumber of colours: 4097\nLEV file error with file %s (invalid foreground colour number)."},
        {"word for a count", "back.bmp\nmany\n",
         "Background Image: back.bmp\nnumber of colours: many\nLEV file error with file %s (invalid foreground colour number)."},
        {"missing pair", "back.bmp\n2\n1 2 3 4 5 6\n",
         "Background Image: back.bmp\nnumber of colours: 2\nLEV file error with file %s (invalid colour pair triplet)."},
        {"short pair", "back.bmp\n1\n1 2 3 4 5\n1\n1 2 3\n",
         "Background Image: back.bmp\nnumber of colours: 1\nLEV file error with file %s (invalid colour pair triplet)."},
        {"ends after the pairs", "back.bmp\n1\n1 2 3 4 5 6\n",
         "Background Image: back.bmp\nnumber of colours: 1\nLEV file error with file %s (invalid ship colour num)."},
        {"zero ship colours", "back.bmp\n1\n1 2 3 4 5 6\n0\n",
         "Background Image: back.bmp\nnumber of colours: 1\nLEV file error with file %s (invalid ship colour num)."},
        {"absurd ship colours", "back.bmp\n1\n1 2 3 4 5 6\n99999999999999999999\n1 2 3\n",
         "Background Image: back.bmp\nnumber of colours: 1\nLEV file error with file %s (invalid ship colour num)."},
        {"missing ship colour", "back.bmp\n1\n1 2 3 4 5 6\n2\n1 2 3\n",
         "Background Image: back.bmp\nnumber of colours: 1\nLEV file error with file %s (invalid colour triplet)."},
        {"short ship colour", "back.bmp\n1\n1 2 3 4 5 6\n1\n1 2\n",
         "Background Image: back.bmp\nnumber of colours: 1\nLEV file error with file %s (invalid colour triplet)."},
        {"parent directory", "..\n1\n1 2 3 4 5 6\n1\n1 2 3\n",
         "Background Image: ..\nLEV file error with file %s (invalid background filename)."},
        {"path with slash", "../../etc/passwd\n1\n1 2 3 4 5 6\n1\n1 2 3\n",
         "Background Image: ../../etc/passwd\nLEV file error with file %s (invalid background filename)."},
        {"path with backslash", "sub\\back.bmp\n1\n1 2 3 4 5 6\n1\n1 2 3\n",
         "Background Image: sub\\back.bmp\nLEV file error with file %s (invalid background filename)."},
        {"absolute path", "/tmp/back.bmp\n1\n1 2 3 4 5 6\n1\n1 2 3\n",
         "Background Image: /tmp/back.bmp\nLEV file error with file %s (invalid background filename)."},
    };
    const std::string path = "bscript/broken.lev";
    for (const Case& c : cases) {
        // Starting at -1 instead of 0 means the check for 0 passes only if the reader itself
        // returned 0.
        int ok = -1;
        std::string out = read_script(c.text, &ok, path);
        std::string want = c.output;
        want.replace(want.find("%s"), 2, path);
        EXPECT_EQ(ok, 0) << c.name;
        EXPECT_EQ(out, want) << c.name;
    }
}

TEST_F(LevelScriptTest, MissingFileIsReported)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(level_script_read(world, "bscript/nowhere.lev"), 0);
    // The message for a missing file has no newline either, and no picture line is printed before
    // it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't open LEV file bscript/nowhere.lev.");
}

// Only a regular file is read as a script: anything else is reported like a missing one, at once.
TEST_F(LevelScriptTest, AFifoOrFolderNamedLikeAScriptIsReportedLikeAMissingOne)
{
    // Opening a FIFO for reading waits for a writer. If the reader did not check for a regular
    // file first, this test would hang instead of failing.
    ASSERT_EQ(mkfifo("bscript/fifo.lev", 0644), 0);
    fs::create_directory("bscript/folder.lev");
    for (const std::string path : {"bscript/fifo.lev", "bscript/folder.lev"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(level_script_read(world, path), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't open LEV file " + path + ".");
    }
}

// Rock in a colour that maps to pixel value 0 would be empty space: such colours become the
// nearest value that is rock, for edges, fills and ships alike, and every other colour is kept.
TEST_F(LevelScriptTest, ColoursThatMapToEmptySpaceBecomeTheNearestRock)
{
    int ok = 0;
    // 256 and -256 wrap to 0, so the first ship triple reads as (0, 0, 4). The expected 1 in the
    // ship list shows that this triple also maps to 0, as do (0, 0, 0) and (7, 3, 7). Each of them
    // comes out as 1.
    read_script("a.bmp\n2\n0 0 0 7 3 7\n8 0 0 255 255 255\n2\n256 -256 4\n0 4 0\n", &ok);
    ASSERT_EQ(ok, 1);
    // This asserts the premise that (7, 3, 7) maps to 0, so the fill check tests the replacement
    // and not a colour that was rock anyway.
    ASSERT_EQ(rgb(7, 3, 7), 0);
    EXPECT_EQ(world.level.edgeColours, (std::vector<uint16_t>{1, rgb(8, 0, 0)}));
    EXPECT_EQ(world.level.fillColours, (std::vector<uint16_t>{1, rgb(255, 255, 255)}));
    EXPECT_EQ(world.level.shipColours, (std::vector<uint16_t>{1, rgb(0, 4, 0)}));
    // These kept colours are nonzero, so seeing them unchanged shows that only zero values are
    // replaced.
    EXPECT_NE(rgb(8, 0, 0), 0);
    EXPECT_NE(rgb(0, 4, 0), 0);
}

TEST_F(LevelScriptTest, FailedReadKeepsTheColoursInForce)
{
    int ok = 0;
    read_script(EXAMPLE, &ok);
    ASSERT_EQ(ok, 1);
    const std::vector<uint16_t> edges = world.level.edgeColours;
    const std::vector<uint16_t> ships = world.level.shipColours;
    // The broken scripts are: three pairs announced with one given, five ship colours with one
    // given, an empty file, and zero pairs. Each one fails at a different step of the reader.
    for (const char* broken : {"other.bmp\n3\n1 2 3 4 5 6\n", "other.bmp\n1\n9 9 9 9 9 9\n5\n1 1 1\n", "", "other.bmp\n0\n"}) {
        read_script(broken, &ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(world.level.pairCount, 2);
        EXPECT_EQ(world.level.edgeColours, edges);
        // For fills only the size is checked, still the two from EXAMPLE.
        EXPECT_EQ(world.level.fillColours.size(), 2u);
        EXPECT_EQ(world.level.shipColourCount, 1);
        EXPECT_EQ(world.level.shipColours, ships);
    }
    // The picture of a script that fails further down is still the one it names.
    read_script("other.bmp\n3\n1 2 3 4 5 6\n", &ok);
    // The name is stored before the count is checked, so it holds even though this read returned
    // 0.
    EXPECT_EQ(world.level.backgroundName, "other.bmp");
}

TEST_F(LevelScriptTest, LongLinesAndWordsAreCut)
{
    int ok = 0;
    // A comment far longer than the reader's buffer: its tail must not pass for the picture line.
    std::string text = "#" + std::string(600, 'x') + "\n" + EXAMPLE;
    read_script(text, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(world.level.backgroundName, "back3.bmp");

    // A picture name longer than a line is cut at the reader's limit, never written past a buffer.
    std::string long_name(400, 'b');
    std::string out = read_script(long_name + "\n1\n1 2 3 4 5 6\n1\n1 2 3\n", &ok);
    EXPECT_EQ(ok, 1);
    // The 400-character name is cut to 254, and its remaining 146 characters are dropped. The
    // count is still read as 1 from the next line.
    EXPECT_EQ(world.level.backgroundName, std::string(254, 'b'));
    // No newline follows the cut name, because the line's newline was among the dropped
    // characters.
    EXPECT_EQ(out, "Background Image: " + std::string(254, 'b') + "number of colours: 1\n");

    // A 40-digit colour word reads from its first 31 characters; it does not become a second word.
    read_script("back.bmp\n1\n" + std::string(40, '1') + " 2 3 4 5\n1\n1 2 3\n", &ok);
    // If the 9 leftover digits counted as a word, the line would hold six numbers and the read
    // would pass. It fails because the line has only five.
    EXPECT_EQ(ok, 0);
}

TEST_F(LevelScriptTest, NextMeaningfulLineSkipsBlanksAndComments)
{
    // Lines that are empty, all blanks, or start with '#' after leading blanks are skipped.
    write_file("lines.txt", "\n  \n# c\n\t  first line \n#x\nsecond\n   \n");
    FILE* f = std::fopen("lines.txt", "r");
    ASSERT_NE(f, nullptr);
    std::string line;
    EXPECT_TRUE(next_meaningful_line(line, 255, f));
    // Leading blanks are stripped, but trailing blanks and the newline are kept.
    EXPECT_EQ(line, "first line \n");
    EXPECT_TRUE(next_meaningful_line(line, 255, f));
    EXPECT_EQ(line, "second\n");
    // At end of file the call returns false and empties the line. A further call stays false.
    EXPECT_FALSE(next_meaningful_line(line, 255, f));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(next_meaningful_line(line, 255, f));
    std::fclose(f);

    write_file("short.txt", "abcdefghij\nlast");
    f = std::fopen("short.txt", "r");
    ASSERT_NE(f, nullptr);
    // A limit of 5 yields 4 characters. The rest of that line ("efghij\n") is discarded, not
    // returned as the next line.
    EXPECT_TRUE(next_meaningful_line(line, 5, f));
    EXPECT_EQ(line, "abcd");
    EXPECT_TRUE(next_meaningful_line(line, 5, f));
    // The last line has no newline in the file, so none is returned.
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(next_meaningful_line(line, 5, f));
    std::fclose(f);
}

TEST_F(LevelScriptTest, ScanListsLevFilesOnly)
{
    // Only names ending in ".lev", in any letter case, count. "lev" with no dot, "d.le", and names
    // with anything after ".lev" are left out.
    for (const char* name : {"a.lev", "B.LEV", "c.Lev", "notes.lev.txt", "noext", "x.lev.bak", "lev", "d.le"})
        write_file(std::string("bscript/") + name, EXAMPLE);
    level_files_scan();
    EXPECT_EQ(level_file_count, 3);
    // In the order of their names, whatever order the folder lists them in.
    EXPECT_EQ(level_files, (std::vector<std::string>{"bscript/B.LEV", "bscript/a.lev", "bscript/c.Lev"}));
}

TEST_F(LevelScriptTest, ScanStopsAtSixtyFourFiles)
{
    std::set<std::string> made;
    // Files are made from 69 down to 0, so creation order differs from name order.
    for (int i = 69; i >= 0; i--) {
        std::string path = "bscript/level" + std::to_string(i) + ".lev";
        write_file(path, EXAMPLE);
        made.insert(path);
    }
    level_files_scan();
    EXPECT_EQ(level_file_count, 64);
    // The first 64 by name (a std::set orders them the same way).
    EXPECT_EQ(level_files, std::vector<std::string>(made.begin(), std::next(made.begin(), 64)));
}

TEST_F(LevelScriptTest, MissingDirectoryListsNothing)
{
    // With no directory at all, the scan must leave an empty list instead of failing.
    fs::remove_all("bscript");
    level_files_scan();
    EXPECT_EQ(level_file_count, 0);
    EXPECT_TRUE(level_files.empty());
}

TEST_F(LevelScriptTest, BuiltInColoursSayWhatTheyAre)
{
    testing::internal::CaptureStdout();
    level_use_builtin_colours(world);
    std::string out = testing::internal::GetCapturedStdout();
    // The built-in colours are announced in exactly one line, ending with its newline.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(world.level.pairCount, 1);
    EXPECT_EQ(world.level.edgeColours.size(), 1u);
    EXPECT_EQ(world.level.fillColours.size(), 1u);
    EXPECT_EQ(world.level.shipColourCount, 1);
    EXPECT_EQ(world.level.shipColours.size(), 1u);
    // Edge and fill must be nonzero, because a pixel value of 0 is empty space.
    EXPECT_NE(world.level.edgeColours[0], 0);
    EXPECT_NE(world.level.fillColours[0], 0);
}

TEST_F(LevelScriptTest, WithoutAReadableScriptALandscapeStillHasColours)
{
    struct Case {
        const char* name;
        std::vector<std::string> scripts;
    };
    const Case cases[] = {
        {"empty directory", {}},
        {"only broken scripts", {"back.bmp\n0\n", "", "../x.bmp\n1\n1 2 3 4 5 6\n1\n1 2 3\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("bscript");
        fs::create_directory("bscript");
        for (size_t i = 0; i < c.scripts.size(); i++)
            write_file("bscript/s" + std::to_string(i) + ".lev", c.scripts[i]);
        level_files_scan();
        // Colours and the edge are cleared, so whatever the checks find was set by
        // load_background.
        world.level.pairCount = 0;
        world.level.edgeColours.clear();
        world.level.fillColours.clear();
        world.level.shipColourCount = 0;
        world.level.shipColours.clear();
        world.terrain.edgeColour = 0;
        world.gameRecord.gameMode = GAME_MODE_CLASSIC;
        // Four games in a row show that the fallback holds on every load, not just the first. Only
        // the first game checks for the "built-in" message.
        for (int game = 0; game < 4; game++) {
            testing::internal::CaptureStdout();
            load_background(world, 2);
            std::string out = testing::internal::GetCapturedStdout();
            if (game == 0) {
                EXPECT_NE(out.find("built-in"), std::string::npos) << out;
            }
            terrain_start(world, 1);
            EXPECT_NE(world.terrain.edgeColour, 0);
            // The section's first pixel must be drawn in the edge colour, showing that the nonzero
            // colour actually reached the terrain.
            EXPECT_EQ(current_section(world).pixels[0], world.terrain.edgeColour);
        }
    }
}
