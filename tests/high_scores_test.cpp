// High-score tables: place files, loading, insertion and its failures.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "replay/high_scores.h"
#include "shell/main_loop.h"

namespace fs = std::filesystem;

namespace {

// Writes v little-endian at byte offset at.
void put_u32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A replay file as the recorder leaves it: header and whole 1000-byte blocks.
std::string replay_bytes(uint32_t score, int32_t height, const std::string& name, int blocks = 1)
{
    // The header takes 52 bytes and is followed by the input blocks. The score is at offset 8, the
    // height at 12, and the name at 16. The name is cut to 8 bytes, so an 8-byte name has no
    // terminator.
    std::string s(52 + 1000 * blocks, '\0');
    put_u32(s, 0, 1);
    put_u32(s, 4, 12345);
    put_u32(s, 8, score);
    put_u32(s, 12, static_cast<uint32_t>(height));
    std::memcpy(&s[16], name.data(), name.size() < 8 ? name.size() : 8);
    put_u32(s, 24, 1);
    s[52] = 10;   // one pair: ten frames of thrust
    s[53] = 1;
    return s;
}

uint32_t score_of(const std::string& path)
{
    std::string s = read_file(path);
    // Any file shorter than the score field gives 0xFFFFFFFF, a value no table here holds.
    if (s.size() < 12)
        return 0xFFFFFFFFu;
    uint32_t v = 0;
    // The score is read as a little-endian 32-bit value at offset 8, the highest byte first.
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | static_cast<uint8_t>(s[8 + i]);
    return v;
}

class HighScores : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = std::make_unique<TempWorkDir>(false);
        fs::create_directory("HiScore");
        game_record_defaults(world.gameRecord);
        world.gameRecord.gameMode = GAME_MODE_CLASSIC;
        world.gameRecord.skill = SKILL_EASY;
        world.gameRecord.recordSlot = 3;
        world.menus.scoreTableIndex = 0;
        world.screen.menuCursor = 0;
    }
    void TearDown() override { work.reset(); }

    // The finished recording of the game just played, in its slot.
    void finish_game(uint32_t score, const std::string& name = "NEW")
    {
        world.gameRecord.score = static_cast<int32_t>(score);
        // The file name follows recordSlot 3 set in SetUp. The height of 77 is arbitrary.
        write_file("replay3", replay_bytes(score, 77, name));
    }
    void fill_table(const std::string& prefix, std::initializer_list<uint32_t> scores)
    {
        // Place r gets the name "P" followed by r and the height 10r. For example,
        // fill_table("cle", {500, 400}) writes cle01 with 500 for P1 and cle02 with 400 for P2.
        int place = 1;
        for (uint32_t s : scores) {
            const std::string name = "P" + std::to_string(place);
            write_file("HiScore/" + prefix + "0" + std::to_string(place), replay_bytes(s, 10 * place, name));
            place++;
        }
    }
    std::unique_ptr<TempWorkDir> work;
};

TEST_F(HighScores, FileNamesOfAllSixTables)
{
    // A table's file name is its prefix followed by the two-digit place. Index 0 to 5 gives cle,
    // clh, are, arh, ade, adh.
    const char* expected[6] = {"cle01", "clh02", "are03", "arh04", "ade05", "adh01"};
    const int place[6] = {1, 2, 3, 4, 5, 1};
    for (int t = 0; t < 6; t++) {
        world.menus.scoreTableIndex = t;
        EXPECT_EQ(high_score_file_name(world.menus.scoreTableIndex, place[t]), expected[t]);
    }
}

TEST_F(HighScores, InsertPicksTheTableOfModeAndSkill)
{
    struct Case {
        int32_t mode, skill;
        int32_t table;
        const char* file;
    };
    const Case cases[] = {
        {GAME_MODE_CLASSIC, SKILL_EASY, 0, "HiScore/cle01"},   {GAME_MODE_CLASSIC, SKILL_HARD, 1, "HiScore/clh01"},
        {GAME_MODE_ARCADE, SKILL_EASY, 2, "HiScore/are01"},    {GAME_MODE_ARCADE, SKILL_HARD, 3, "HiScore/arh01"},
        {GAME_MODE_ADRENALINE, SKILL_EASY, 4, "HiScore/ade01"}, {GAME_MODE_ADRENALINE, SKILL_HARD, 5, "HiScore/adh01"},
    };
    for (const Case& c : cases) {
        world.gameRecord.gameMode = c.mode;
        world.gameRecord.skill = c.skill;
        finish_game(50);
        EXPECT_EQ(high_score_insert(world), 1) << c.file;
        // The insert itself sets scoreTableIndex from the mode and skill. Each place-1 file is a
        // separate table, so the loop's inserts do not meet.
        EXPECT_EQ(world.menus.scoreTableIndex, c.table);
        EXPECT_EQ(score_of(c.file), 50u) << c.file;
    }
}

TEST_F(HighScores, FirstGameOfATableTakesPlaceOneWhateverItsScoreAboveNothing)
{
    // A game that scored nothing has no place even in an empty table.
    finish_game(0);
    EXPECT_EQ(high_score_insert(world), 0);
    EXPECT_EQ(file_size("HiScore/cle01"), -1);

    finish_game(1);
    world.screen.menuCursor = 4;
    // menuCursor is set to the place counted from 0, so place 1 gives 0 and, below, place 4 gives
    // 3.
    EXPECT_EQ(high_score_insert(world), 1);
    EXPECT_EQ(world.screen.menuCursor, 0);
    EXPECT_EQ(read_file("HiScore/cle01"), read_file("replay3"));
    EXPECT_EQ(file_size("HiScore/cle02"), -1);
}

TEST_F(HighScores, MiddleScoreShiftsTheLowerPlacesAndDropsTheLast)
{
    fill_table("cle", {500, 400, 300, 200, 100});
    // 300 ties with place 3 and goes below it into place 4. The old fourth moves to place 5, and
    // the old fifth, 100, is dropped.
    finish_game(300);
    EXPECT_EQ(high_score_insert(world), 1);
    EXPECT_EQ(world.screen.menuCursor, 3);
    const uint32_t expected[5] = {500, 400, 300, 300, 200};
    for (int r = 1; r <= 5; r++)
        EXPECT_EQ(score_of("HiScore/cle0" + std::to_string(r)), expected[r - 1]) << "place " << r;
    EXPECT_EQ(read_file("HiScore/cle04"), read_file("replay3"));
    // Only the five place files may remain; no working file is left behind.
    for (const auto& entry : fs::directory_iterator("HiScore"))
        EXPECT_EQ(entry.path().filename().string().rfind("cle0", 0), 0u) << entry.path();
}

TEST_F(HighScores, ScoreThatBeatsNothingChangesNoFile)
{
    fill_table("cle", {500, 400, 300, 200, 100});
    std::string before[5];
    for (int r = 1; r <= 5; r++)
        before[r - 1] = read_file("HiScore/cle0" + std::to_string(r));
    finish_game(100);   // a tie does not displace
    world.screen.menuCursor = 2;
    EXPECT_EQ(high_score_insert(world), 0);
    EXPECT_EQ(world.menus.scoreTableIndex, 0);
    // When no place is taken, the table index and the cursor stay as they were.
    EXPECT_EQ(world.screen.menuCursor, 2);
    for (int r = 1; r <= 5; r++)
        EXPECT_EQ(read_file("HiScore/cle0" + std::to_string(r)), before[r - 1]);
}

TEST_F(HighScores, MissingMiddlePlaceIsFilledWithoutMovingOthers)
{
    fill_table("cle", {500, 400});
    finish_game(10);
    // Free places are filled in order, so with two held the score of 10 becomes place 3.
    EXPECT_EQ(high_score_insert(world), 1);
    EXPECT_EQ(world.screen.menuCursor, 2);
    EXPECT_EQ(score_of("HiScore/cle01"), 500u);
    EXPECT_EQ(score_of("HiScore/cle02"), 400u);
    EXPECT_EQ(score_of("HiScore/cle03"), 10u);
    EXPECT_EQ(file_size("HiScore/cle04"), -1);
}

TEST_F(HighScores, GapBelowStopsTheShiftSoNoEntryIsLost)
{
    // Places 1, 2, 4, 5 held, 3 free: a game taking place 1 moves 1 and 2 down into the gap only.
    fill_table("cle", {500, 400, 300, 200, 100});
    fs::remove("HiScore/cle03");
    finish_game(900);
    EXPECT_EQ(high_score_insert(world), 1);
    // Only places 1 and 2 move, into the free place 3. Places 4 and 5 keep 200 and 100.
    const uint32_t expected[5] = {900, 500, 400, 200, 100};
    for (int r = 1; r <= 5; r++)
        EXPECT_EQ(score_of("HiScore/cle0" + std::to_string(r)), expected[r - 1]) << "place " << r;
}

TEST_F(HighScores, FailedCopyLosesNoEntry)
{
    struct Case {
        const char* what;
        void (*arrange)();
    };
    const Case cases[] = {
        {"missing recording", [] { fs::remove("replay3"); }},
        {"recording without its input", [] { write_file("replay3", replay_bytes(900, 1, "X").substr(0, 52)); }},
        {"torn block", [] { write_file("replay3", replay_bytes(900, 1, "X").substr(0, 700)); }},
        // Nothing can be written where the new place is assembled (as with a read-only directory).
        {"unwritable directory", [] { fs::create_directory("HiScore/new.tmp"); }},
    };
    for (const Case& c : cases) {
        fs::remove_all("HiScore");
        fs::create_directory("HiScore");
        fill_table("cle", {500, 400, 300, 200, 100});
        std::string before[5];
        for (int r = 1; r <= 5; r++)
            before[r - 1] = read_file("HiScore/cle0" + std::to_string(r));
        finish_game(900);
        c.arrange();
        EXPECT_EQ(high_score_insert(world), 0) << c.what;
        for (int r = 1; r <= 5; r++)
            EXPECT_EQ(read_file("HiScore/cle0" + std::to_string(r)), before[r - 1]) << c.what << ", place " << r;
        // A failed insert leaves no dropped entry waiting.
        EXPECT_EQ(file_size("HiScore/drop.tmp"), -1) << c.what;
    }
}

// The names of the five places of the Classic Easy table as the files hold them, "-" for a free place.
std::vector<std::string> cle_names()
{
    std::vector<std::string> names;
    for (int r = 1; r <= 5; r++) {
        const std::string s = read_file("HiScore/cle0" + std::to_string(r));
        // The name field is 8 bytes at offset 16. A file shorter than 24 bytes counts as a free
        // place.
        names.push_back(s.size() >= 24 ? printable_name(&s[16], 8) : "-");
    }
    return names;
}

// An insert cut short after any of its steps, as a kill there would cut it, loses nothing: the
// next reader of the tables (the high-score page, the next insert) finishes it.
TEST_F(HighScores, AnInsertStoppedAfterAnyStepIsFinishedByTheNextReader)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::initializer_list<uint32_t> table;
        int free_place;   // 0 for none
        uint32_t score;
        Names expected;
    };
    const Case cases[] = {
        {"full table, new best", {500, 400, 300, 200, 100}, 0, 900, {"NEW", "P1", "P2", "P3", "P4"}},
        {"full table, new last", {500, 400, 300, 200, 100}, 0, 150, {"P1", "P2", "P3", "P4", "NEW"}},
        {"a free place below", {500, 400, 300, 200, 100}, 3, 450, {"P1", "NEW", "P2", "P4", "P5"}},
        {"a table of two", {500, 400}, 0, 450, {"P1", "NEW", "P2", "-", "-"}},
    };
    for (const Case& c : cases) {
        // The insert is stopped after 1, 2, 3 and so on steps, until one run finishes (done is 1),
        // more than 20 steps have been tried, or a check fails.
        int stop = 1;
        for (;; stop++) {
            SCOPED_TRACE(std::string(c.what) + ", stopped after step " + std::to_string(stop));
            fs::remove_all("HiScore");
            fs::create_directory("HiScore");
            world.gameRecord.skill = SKILL_EASY;
            fill_table("cle", c.table);
            if (c.free_place != 0)
                fs::remove("HiScore/cle0" + std::to_string(c.free_place));
            finish_game(c.score);
            highScoreInsertStopAfter = stop;
            const int done = high_score_insert(world);
            highScoreInsertStopAfter = -1;

            // The next reader: the page, or the insert of a game in another table.
            if (stop % 2 == 1) {
                // Odd stops are finished by loading the page. Even stops are finished by an insert
                // into Classic Hard, which must succeed and also leave Classic Easy finished.
                world.menus.scoreTableIndex = 0;
                high_scores_load(world);
            } else {
                world.gameRecord.skill = SKILL_HARD;
                finish_game(1, "OTHER");
                EXPECT_EQ(high_score_insert(world), 1);
                EXPECT_EQ(read_file("HiScore/clh01"), read_file("replay3"));
            }
            EXPECT_EQ(cle_names(), c.expected);
            // symlink_status also catches a working name left as a dangling link.
            EXPECT_FALSE(fs::exists(fs::symlink_status("HiScore/new.tmp")));
            EXPECT_FALSE(fs::exists(fs::symlink_status("HiScore/drop.tmp")));
            if (done == 1 || stop > 20 || HasFailure())
                break;
        }
        // At least one stop came before the insert finished, so the recovery was really exercised.
        EXPECT_GE(stop, 2) << c.what << ": the insert was never stopped";
    }
}

TEST_F(HighScores, LeftoversOfAnInsertCutShortAreFinishedOrCleared)
{
    struct Case {
        const char* what;
        void (*leave)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Between the renames of the shift: place 3 is missing, the old fifth waits in drop.tmp
        // and the new entry (score 450) in new.tmp.
        {"killed in the shift",
         [] {
             // Places 5, 4 and 3 have been moved down one by one. For the expected table, loading
             // must carry on the shift from place 2 and put the new entry's 450, which falls
             // between 500 and 400, into place 2.
             fs::rename("HiScore/cle05", "HiScore/drop.tmp");
             fs::rename("HiScore/cle04", "HiScore/cle05");
             fs::rename("HiScore/cle03", "HiScore/cle04");
             write_file("HiScore/new.tmp", replay_bytes(450, 1, "NEW"));
         },
         {"P1", "NEW", "P2", "P3", "P4"}},
        {"killed in the copy",
         [] { write_file("HiScore/new.tmp", replay_bytes(900, 1, "NEW").substr(0, 700)); },
         {"P1", "P2", "P3", "P4", "P5"}},
        {"killed before the dropped entry went", [] { write_file("HiScore/drop.tmp", replay_bytes(1, 1, "OLD")); },
         {"P1", "P2", "P3", "P4", "P5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("HiScore");
        fs::create_directory("HiScore");
        fill_table("cle", {500, 400, 300, 200, 100});
        c.leave();
        high_scores_load(world);
        EXPECT_EQ(cle_names(), c.expected);
        for (int r = 0; r < 5; r++)
            EXPECT_EQ(printable_name(world.menus.highScores[r].name, 8), c.expected[static_cast<size_t>(r)]);
        EXPECT_FALSE(fs::exists("HiScore/new.tmp"));
        EXPECT_FALSE(fs::exists("HiScore/drop.tmp"));
    }
}

TEST_F(HighScores, LinksPlantedUnderTheWorkingNamesAreNotWrittenThrough)
{
    fill_table("cle", {500, 400, 300, 200, 100});
    const std::string victim = "a file the links point at";
    write_file("victim", victim);
    // The planted links are replaced, not followed, so the file they point at stays as it was.
    fs::create_symlink("../victim", "HiScore/new.tmp");
    fs::create_symlink("../victim", "HiScore/drop.tmp");
    finish_game(900);
    EXPECT_EQ(high_score_insert(world), 1);
    EXPECT_EQ(read_file("victim"), victim);
    EXPECT_EQ(cle_names(), (std::vector<std::string>{"NEW", "P1", "P2", "P3", "P4"}));
}

TEST_F(HighScores, MissingHighScoreDirectoryMakesNoEntry)
{
    fs::remove_all("HiScore");
    finish_game(900);
    EXPECT_EQ(high_score_insert(world), 0);
    // The insert does not create the folder.
    EXPECT_FALSE(fs::exists("HiScore"));
}

TEST_F(HighScores, LoadReadsScoreHeightAndNameAndEmptyPlaces)
{
    // A score above the signed range is kept as unsigned. An 8-byte name is loaded with a
    // terminator added after it. The 20-byte file below counts as a free place.
    write_file("HiScore/are01", replay_bytes(4000000000u, 123, "ABCDEFGH"));   // 8 bytes, no terminator
    write_file("HiScore/are02", replay_bytes(7, -5, std::string("A\x01\xff" "B", 4)));
    write_file("HiScore/are03", replay_bytes(9, 9, "X").substr(0, 20));   // too short for a header
    world.menus.scoreTableIndex = 2;
    high_scores_load(world);
    EXPECT_EQ(world.menus.highScores[0].score, 4000000000u);
    EXPECT_EQ(world.menus.highScores[0].height, 123);
    EXPECT_EQ(printable_name(world.menus.highScores[0].name, sizeof world.menus.highScores[0].name), "ABCDEFGH");
    EXPECT_EQ(world.menus.highScores[0].name[8], '\0');
    EXPECT_EQ(world.menus.highScores[1].height, -5);
    // The bytes 0x01 and 0xFF are shown as '?'.
    EXPECT_EQ(printable_name(world.menus.highScores[1].name, sizeof world.menus.highScores[1].name), "A??B");
    for (int i = 2; i < 5; i++) {
        EXPECT_EQ(world.menus.highScores[i].score, 0u);
        EXPECT_EQ(world.menus.highScores[i].height, 0);
        // Free places read score 0, height 0 and the name EMPTY.
        EXPECT_STREQ(world.menus.highScores[i].name, "EMPTY");
    }
}

TEST(PrintableName, StopsAtEightBytesOrTheTerminator)
{
    // The length given is an upper limit. The name stops at 8 bytes, at a terminator or at that
    // length, whichever comes first. Tab and DEL become '?', and a null pointer gives an empty
    // name.
    EXPECT_EQ(printable_name("ABCDEFGHIJ", 10), "ABCDEFGH");
    EXPECT_EQ(printable_name("AB\0CD", 5), "AB");
    EXPECT_EQ(printable_name("ABC", 2), "AB");
    EXPECT_EQ(printable_name("\t\x7f", 2), "??");
    EXPECT_EQ(printable_name(nullptr, 8), "");
}

}  // namespace
