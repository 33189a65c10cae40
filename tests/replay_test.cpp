// Replay files: the recorder's pairs and blocks, the header, reading back, and files that are cut short or wrong.
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "frame/frame.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "game/new_game.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Reads four bytes from offset at as a little-endian unsigned 32-bit value. Each char is cast to
// uint8_t first, so bytes above 0x7F don't sign-extend into the upper bits. For example, bytes 78
// 56 34 12 give 0x12345678.
uint32_t le32(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// The recorder as a live game drives it: one byte per frame of play, then the finish.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test records into slot 4 of a fresh work directory, so a finished game lands in
        // "replay4" and the game still being recorded sits under replay_recording_name(4).
        work = std::make_unique<TempWorkDir>(false);
        game_record_defaults(world.gameRecord);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        world.gameRecord.recordSlot = 4;
        world.gameRecord.gameMode = GAME_MODE_ARCADE;
        world.counters.recorderRestart = 1;
        world.replay.blockPos = 0;
        // Zeroing the run counters means the first frames() call opens a new run rather than
        // extending one left over from earlier state.
        world.counters.inputRunLength = 0;
        world.counters.inputByte = 0;
        world.counters.lastInputByte = 0;
        replay_begin_recording(world, ticks_ms());
    }
    void TearDown() override
    {
        // A test that neither finishes nor abandons its recording leaves the stream open. It is
        // closed here, before the work directory is removed.
        if (replay_out != nullptr) {
            std::fclose(replay_out);
            replay_out = nullptr;
        }
        work.reset();
    }
    // Feeds the same input byte for n frames, one record_input_byte call per frame as a live game
    // makes them. Equal consecutive frames therefore collect into one run.
    void frames(uint8_t b, int n)
    {
        for (int i = 0; i < n; i++) {
            world.counters.inputByte = b;
            record_input_byte(world);
        }
    }
    // Splits everything after the header into (run length, byte) pairs. The i + 1 bound drops a
    // trailing odd byte, and a 52 + 1000 byte file gives 500 pairs.
    static Pairs pairs_in(const std::string& file)
    {
        Pairs p;
        for (size_t i = REPLAY_HEADER_BYTES; i + 1 < file.size(); i += 2)
            p.emplace_back(static_cast<uint8_t>(file[i]), static_cast<uint8_t>(file[i + 1]));
        return p;
    }
    std::unique_ptr<TempWorkDir> work;
};

TEST_F(RecorderTest, ShortGameIsHeaderAndOneBlockWithPatchedScore)
{
    frames(0x01, 3);
    frames(0x61, 2);
    frames(0x00, 1);
    world.gameRecord.score = 123456;
    world.gameRecord.height = 789;
    // Passing the last input byte closes the still-open run, here one frame of 0x00, so it is
    // written too. Score and height were set first so they end up patched into the header.
    replay_finish(world, world.counters.inputByte);

    std::string file = read_file("replay4");
    // Three pairs still produce a whole 1000-byte block after the 52-byte header; the unused pairs
    // are zero padding.
    ASSERT_EQ(file.size(), 52u + 1000u);
    EXPECT_EQ(le32(file, 0), 1u);
    EXPECT_EQ(le32(file, 8), 123456u);
    EXPECT_EQ(le32(file, 12), 789u);
    EXPECT_EQ(le32(file, 24), static_cast<uint32_t>(GAME_MODE_ARCADE));
    // Offset 44 holds ship gravity Y, carried from the record as game_record_defaults left it.
    EXPECT_EQ(le32(file, 44), 3276u);
    Pairs p = pairs_in(file);
    EXPECT_EQ(p[0], std::make_pair(3, 0x01));
    EXPECT_EQ(p[1], std::make_pair(2, 0x61));
    EXPECT_EQ(p[2], std::make_pair(1, 0x00));
    for (size_t i = 3; i < p.size(); i++)
        ASSERT_EQ(p[i], std::make_pair(0, 0)) << "pair " << i;
    EXPECT_EQ(replay_out, nullptr);
}

// A count is one byte, so 255 is the longest run in a single pair. 256 frames split into 255 + 1,
// and a run ending at exactly 255 must not leave a (0, byte) pair behind.
TEST_F(RecorderTest, RunOfExactly255IsOnePairAndNoEmptyPairFollows)
{
    frames(0x10, 255);
    frames(0x20, 1);
    frames(0x10, 256);
    replay_finish(world, world.counters.inputByte);
    Pairs p = pairs_in(read_file("replay4"));
    EXPECT_EQ(p[0], std::make_pair(255, 0x10));
    EXPECT_EQ(p[1], std::make_pair(1, 0x20));
    EXPECT_EQ(p[2], std::make_pair(255, 0x10));
    EXPECT_EQ(p[3], std::make_pair(1, 0x10));
    EXPECT_EQ(p[4], std::make_pair(0, 0));
}

TEST_F(RecorderTest, Block500And501)
{
    // Alternating bytes: every frame closes a run of one.
    for (int i = 0; i < 500; i++)
        frames(i % 2 ? 0x01 : 0x11, 1);
    // 499 pairs are written, the 500th run is still open.
    EXPECT_EQ(world.replay.blockPos, 998);
    frames(0x21, 1);   // closes run 500: the block is now exactly full, nothing written yet
    EXPECT_EQ(world.replay.blockPos, 1000);
    std::fflush(replay_out);
    // The full block is still only in memory. The file holds just the header until another pair
    // needs room.
    EXPECT_EQ(file_size(replay_recording_name(4)), 52);
    frames(0x11, 1);   // closes run 501: it opens the second block, the first goes out
    EXPECT_EQ(world.replay.blockPos, 2);
    std::fflush(replay_out);
    EXPECT_EQ(file_size(replay_recording_name(4)), 52 + 1000);
    EXPECT_EQ(world.replay.block[0], 1);
    EXPECT_EQ(world.replay.block[1], 0x21);

    replay_finish(world, world.counters.inputByte);
    std::string file = read_file("replay4");
    // replay_finish writes the second block padded out to its full 1000 bytes.
    ASSERT_EQ(file.size(), 52u + 2000u);
    Pairs p = pairs_in(file);
    EXPECT_EQ(p[0], std::make_pair(1, 0x11));
    EXPECT_EQ(p[499], std::make_pair(1, 0x01));
    EXPECT_EQ(p[500], std::make_pair(1, 0x21));
    EXPECT_EQ(p[501], std::make_pair(1, 0x11));
    EXPECT_EQ(p[502], std::make_pair(0, 0));
}

TEST_F(RecorderTest, EightCharacterNameHasNoTerminatorShortNameIsPadded)
{
    // The name field is eight bytes at offset 16. An eight-character name fills it with no NUL,
    // while "ZED" is followed by five zero bytes.
    for (const char* name : {"ABCDEFGH", "ZED"}) {
        std::memset(world.gameRecord.playerName, 0, sizeof world.gameRecord.playerName);
        std::strncpy(world.gameRecord.playerName, name, 8);
        world.gameRecord.gameMode = GAME_MODE_CLASSIC;
        replay_begin_recording(world, ticks_ms());
        world.replay.blockPos = 0;
        replay_finish(world, 0);
        std::string file = read_file("replay4");
        std::string stored = file.substr(16, 8);
        std::string expected(name);
        expected.resize(8, '\0');
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(le32(file, 24), static_cast<uint32_t>(GAME_MODE_CLASSIC));
    }
}

TEST_F(RecorderTest, AbandonedRecordingLeavesNoFile)
{
    // 700 equal frames make runs of 255, 255 and an open 190. Only two pairs are stored, so no
    // block has reached the file before the abandon.
    frames(0x01, 700);
    replay_abandon_recording(world);
    EXPECT_EQ(file_size("replay4"), -1);
    EXPECT_EQ(file_size(replay_recording_name(4)), -1);
    EXPECT_EQ(replay_out, nullptr);
}

// The slot's previous game stays whole while a new one is recorded, through an abandoned game
// and a game cut short by a crash; only a finished recording replaces it.
TEST_F(RecorderTest, TheSlotKeepsItsPreviousGameUntilTheNewOneIsFinished)
{
    // Drops the recording SetUp began, so each pass of the loop starts one from scratch.
    replay_abandon_recording(world);
    const std::string previous = "previous game, kept";
    for (const char* ending : {"abandoned", "crashed", "finished"}) {
        SCOPED_TRACE(ending);
        write_file("replay4", previous);
        // Abandoning or dropping the stream leaves blockPos and the run counters as they were, so
        // they are reset by hand for every pass.
        world.replay.blockPos = 0;
        world.counters.inputRunLength = 0;
        replay_begin_recording(world, ticks_ms());
        // 601 frames close runs of 255, 255 and 90, with the final 0x00 run left open. That is too
        // few pairs to fill a block, so only the header has been written to the in-progress file.
        frames(0x01, 600);
        frames(0x00, 1);
        std::fflush(replay_out);
        EXPECT_EQ(read_file("replay4"), previous);
        if (std::string(ending) == "abandoned") {
            replay_abandon_recording(world);
            EXPECT_EQ(read_file("replay4"), previous);
        } else if (std::string(ending) == "crashed") {
            // The process dies: nothing more is written, and the next game starts afresh.
            std::fclose(replay_out);
            replay_out = nullptr;
            EXPECT_EQ(read_file("replay4"), previous);
        } else {
            world.gameRecord.score = 4242;
            EXPECT_EQ(replay_finish(world, world.counters.inputByte), 1);
            const std::string file = read_file("replay4");
            ASSERT_EQ(file.size(), 52u + 1000u);
            EXPECT_EQ(le32(file, 8), 4242u);
        }
        // After a crash the in-progress file stays at header size, 52 bytes. A finished or
        // abandoned recording leaves no file under that name.
        EXPECT_EQ(file_size(replay_recording_name(4)), ending == std::string("crashed") ? 52 : -1);
    }
}

TEST_F(RecorderTest, ALinkPlantedWhereTheRecordingGoesIsNotWrittenThrough)
{
    replay_abandon_recording(world);
    const std::string victim = "a file the link points at";
    write_file("victim", victim);
    // The in-progress name is made a symlink before recording begins. The finished replay must
    // become a regular "replay4", and the file the link targets must be left untouched.
    std::filesystem::create_symlink("victim", replay_recording_name(4));
    world.replay.blockPos = 0;
    world.counters.inputRunLength = 0;
    replay_begin_recording(world, ticks_ms());
    frames(0x01, 30);
    EXPECT_EQ(replay_finish(world, world.counters.inputByte), 1);
    EXPECT_EQ(read_file("victim"), victim);
    EXPECT_FALSE(std::filesystem::is_symlink("replay4"));
    EXPECT_EQ(file_size("replay4"), 52 + 1000);
}

TEST_F(RecorderTest, ReadBackGivesEveryPairThenRunsOutInsideAShortBlock)
{
    for (int i = 0; i < 600; i++)
        frames(i % 2 ? 0x01 : 0x40, 1 + i % 7);
    replay_finish(world, world.counters.inputByte);
    std::string whole = read_file("replay4");
    ASSERT_EQ(whole.size(), 52u + 2000u);
    Pairs written = pairs_in(whole);

    // Cut in the middle of the second block's 30th pair.
    write_file("cut", whole.substr(0, 52 + 1000 + 59));
    // Cut at 52 + 1000 + 59 bytes, the second block keeps 29 whole pairs and half of the 30th.
    // Reading back should therefore yield 500 + 29 = 529 pairs.
    ASSERT_TRUE(replay_begin_playback(world, replay_bytes_from_file("cut"), false));
    Pairs read;
    for (int i = 0; i < 2000; i++) {
        // Here each call yields one pair: its byte as the return value and its count in
        // inputRunLength. A negative return marks the end of the data.
        int b = replay_next_byte(world);
        if (b < 0)
            break;
        read.emplace_back(world.counters.inputRunLength, b);
    }
    replay_end_playback(world);
    ASSERT_EQ(read.size(), 529u);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), written.begin()));
}

TEST(ReplayHeaderTest, RoundTripAndShortHeader)
{
    TempWorkDir dir(false);
    ReplayHeader h{};
    h.format = 1;
    // The values are at the edges of their types: a seed with the high bit set, a score above
    // INT32_MAX, a negative height and a negative gravity. A sign or width slip in writing or
    // loading would show up as a mismatch.
    h.seed = 0xF0000001u;
    h.score = 4000000000u;
    h.height = -5;
    std::memcpy(h.name, "NAMENAME", 8);
    h.gameMode = 3;
    h.skill = 1;
    h.particleGravityX = -1;
    h.particleGravityY = 2621;
    h.shipGravityX = 7;
    h.shipGravityY = 3276;
    h.spareSetting = 0x12345678;
    FILE* f = std::fopen("h", "wb");
    ASSERT_TRUE(replay_header_write(f, h));
    std::fclose(f);
    std::string bytes = read_file("h");
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[48]), 0x78);   // little-endian
    EXPECT_EQ(static_cast<uint8_t>(bytes[51]), 0x12);

    ReplayHeader back{};
    ASSERT_TRUE(replay_load_header("h", back));
    EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);

    // Fifty-one bytes is one short of a header, and loading it must fail just as loading a missing
    // file does.
    write_file("h", bytes.substr(0, 51));
    EXPECT_FALSE(replay_load_header("h", back));
    EXPECT_FALSE(replay_load_header("missing", back));
}

class ReplayStartTest : public GameTest {};

// Builds raw header bytes through replay_header_write, using fields unlike the player's defaults
// (ship gravity X 12345, spare 77). A later check can then tell whether the header took effect.
// The temporary file is removed afterwards.
std::string header_bytes(int32_t mode, int32_t skill)
{
    ReplayHeader h{};
    h.format = 1;
    h.seed = 99;
    h.gameMode = mode;
    h.skill = skill;
    h.particleGravityY = 1;
    h.shipGravityX = 12345;
    h.shipGravityY = 1;
    h.spareSetting = 77;
    FILE* f = std::fopen("tmp-header", "wb");
    replay_header_write(f, h);
    std::fclose(f);
    std::string bytes = read_file("tmp-header");
    std::remove("tmp-header");
    return bytes;
}

TEST_F(ReplayStartTest, HeadersThatCannotStartAGameChangeNothing)
{
    skip_to_main_menu();
    // Modes 0, 4 and -1 and skills 2 and -1 lie outside what start_replay accepts. A 40-byte
    // header and an empty file are shorter than the 52 bytes a header needs.
    const std::pair<const char*, std::string> files[] = {
        {"mode 0", header_bytes(0, 0) + std::string(1000, '\0')},
        {"mode 4", header_bytes(4, 0) + std::string(1000, '\0')},
        {"mode -1", header_bytes(-1, 1) + std::string(1000, '\0')},
        {"skill 2", header_bytes(1, 2) + std::string(1000, '\0')},
        {"skill -1", header_bytes(2, -1) + std::string(1000, '\0')},
        {"short header", header_bytes(1, 0).substr(0, 40)},
        {"empty file", ""},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        write_file("replay3", bytes);
        // These are set before every case so the byte-for-byte comparison would catch any field
        // the rejected header managed to change.
        world.gameRecord.gameMode = GAME_MODE_ARCADE;
        world.gameRecord.skill = SKILL_HARD;
        GameRecordBytes before = game_record_to_bytes(world.gameRecord);
        int32_t state = world.screen.screenState;
        EXPECT_EQ(start_replay(world, "replay3"), 0);
        EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
        EXPECT_EQ(world.screen.screenState, state);
        EXPECT_EQ(game_record_to_bytes(world.gameRecord), before);
        EXPECT_FALSE(replay_playback_open(world));
    }
    EXPECT_EQ(start_replay(world, "no-such-file"), 0);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    // Only a regular file is a replay: a FIFO or a folder of that name starts nothing, at once.
    ASSERT_EQ(mkfifo("replay5", 0644), 0);
    std::filesystem::create_directory("replay6");
    EXPECT_EQ(start_replay(world, "replay5"), 0);
    EXPECT_EQ(start_replay(world, "replay6"), 0);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
}

TEST_F(ReplayStartTest, GoodHeaderSetsUpTheReplayedGame)
{
    skip_to_main_menu();
    world.gameRecord.skill = SKILL_EASY;
    write_file("replay3", header_bytes(GAME_MODE_ADRENALINE, SKILL_HARD) + std::string(1000, '\0'));
    ASSERT_EQ(start_replay(world, "replay3"), 1);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
    EXPECT_EQ(world.gameRecord.gameMode, GAME_MODE_ADRENALINE);
    EXPECT_EQ(world.gameRecord.lives, 3);
    EXPECT_EQ(world.gameRecord.speedLimit, 147456);
    EXPECT_EQ(world.gameRecord.skill, SKILL_HARD);
    EXPECT_EQ(world.gameRecord.shipGravityX, 12345);
    EXPECT_EQ(world.gameRecord.spareSetting, 77);
    EXPECT_EQ(world.counters.savedSkill, SKILL_EASY);
    EXPECT_EQ(world.screen.inputLatch, 1);
    EXPECT_FALSE(replay_playback_open(world));   // the first frame of play opens it again
    replay_end_playback(world);
    EXPECT_EQ(world.gameRecord.skill, SKILL_EASY);
}

// A live game started from a header alone (as the pilots of the tests and the demo tool start
// theirs) after a replay has been played records its own pairs and nothing of that replay's.
TEST_F(ReplayStartTest, AGameStartedFromAHeaderRecordsNothingOfAReplayPlayedBefore)
{
    skip_to_main_menu();
    // A replay whose first block is full of pairs, played for a while.
    std::string pairs;
    // Counts run from 1 to 200 and are never zero, so none of the 500 pairs reads as padding and
    // the first block is wholly used.
    for (int i = 0; i < 500; i++)
        pairs += std::string{static_cast<char>(1 + i % 200), static_cast<char>(i % 2 ? 0x01 : 0x20)};
    write_file("replay5", header_bytes(GAME_MODE_ARCADE, SKILL_EASY) + pairs);
    ASSERT_TRUE(start_replay(world, "replay5"));
    run_frames(30);
    replay_end_playback(world);

    // Slot 6 makes the new game record to "replay6", and the mode is switched away from the played
    // replay's Arcade.
    world.gameRecord.recordSlot = 6;
    world.gameRecord.gameMode = GAME_MODE_CLASSIC;
    ASSERT_TRUE(start_live_game_from_header(world, recording_header(world, 1234)));
    draw_screen();
    set_key(KEY_X, true);
    // Ten frames with X held and five released: 15 frames flown in all.
    run_frames(10);
    release_all_keys();
    run_frames(5);
    ASSERT_EQ(replay_finish(world, world.counters.inputByte), 1);
    const std::string recorded = read_file("replay6");
    ASSERT_EQ(recorded.size(), static_cast<size_t>(REPLAY_HEADER_BYTES + REPLAY_BLOCK_BYTES));
    long frames = 0;
    size_t i = REPLAY_HEADER_BYTES;
    // Adds up run counts until the first zero count, which starts the block's padding.
    for (; i + 1 < recorded.size() && recorded[i] != 0; i += 2)
        frames += static_cast<uint8_t>(recorded[i]);
    EXPECT_EQ(frames, 15) << "the frames flown, then padding";
    EXPECT_EQ(recorded.find_first_not_of('\0', i), std::string::npos) << "nothing after the last pair";
}

}  // namespace
