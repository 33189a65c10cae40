// The settings file: defaults, the byte image after a game, short and damaged files, a save that fails.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/world.h"
#include "platform/sound.h"
#include "core/game_record.h"
#include "shell/player_name.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "shell/main_loop.h"

namespace fs = std::filesystem;

namespace {

// Serialises a record to a string, so whole records can be compared byte for byte and written to a
// file.
std::string bytes_of(const GameRecord& r)
{
    GameRecordBytes b = game_record_to_bytes(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Builds the value from the byte at at+3 down to at, which reads it little-endian. For example,
// bytes 69 7A 00 00 give 0x7A69 = 31337.
int32_t le32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

// A record every field of which is in range but far from its default, with junk in bytes 16..27.
GameRecord unusual_record()
{
    GameRecord r;
    game_record_defaults(r);
    r.height = 12345;
    r.level = 7;
    r.timeLeft = 42;
    r.lives = 2;
    for (int i = 0; i < 12; i++)
        r.unused[i] = static_cast<uint8_t>(0xa0 + i);
    r.score = 987654;
    r.gameMode = GAME_MODE_ADRENALINE;
    r.exhaustColourGroup = 7;
    r.shipColour = 0xf81f;
    r.skill = SKILL_HARD;
    r.sfxVolume = 128;
    r.musicVolume = 0;
    r.playMode = PLAY_MODE_RECORD;
    r.recordSlot = 9;
    r.speedLimit = 147456;
    std::memcpy(r.playerName, "ZAPHOD 8", 8);
    r.particleGravityX = -5;
    r.particleGravityY = 4000;
    r.shipGravityX = 17;
    r.shipGravityY = 5000;
    r.spareSetting = -99;
    r.bombEnabled = 1;
    r.bombCount = 3;
    return r;
}

}  // namespace

// The process-wide world and the sound state persist between tests. Each test starts in its own
// temporary working folder.
TEST(Settings, FirstStartHasDefaultsAndANormalExitWritesTheWholeRecord)
{
    use_dummy_drivers();
    TempWorkDir work;
    ASSERT_EQ(startup_game(), 0);
    EXPECT_EQ(world.gameRecord.sfxVolume, 64);
    EXPECT_EQ(world.gameRecord.musicVolume, 64);
    EXPECT_EQ(world.gameRecord.skill, SKILL_EASY);
    // No name typed yet: the login name stands in for it.
    EXPECT_EQ(std::string(world.gameRecord.playerName), keyboard_name_for_login(login_name()));
    EXPECT_EQ(world.gameRecord.recordSlot, 0);
    EXPECT_EQ(world.gameRecord.bombEnabled, 0);
    EXPECT_EQ(world.gameRecord.speedLimit, 98304);
    EXPECT_EQ(world.gameRecord.particleGravityY, 2621);
    EXPECT_EQ(world.gameRecord.shipGravityY, 3276);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    EXPECT_EQ(music_volume(), 64);
    EXPECT_TRUE(fs::is_directory("HiScore"));
    // Startup makes the HiScore folder but writes no settings file. The file appears only at
    // shutdown, as the full 100-byte image with no .new file left behind.
    EXPECT_EQ(file_size(SETTINGS_FILE_NAME), -1);

    shutdown_game();
    EXPECT_EQ(file_size(SETTINGS_FILE_NAME), 100);
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes_of(world.gameRecord));
    EXPECT_FALSE(fs::exists("Cliffhop.cfg.new"));
}

TEST(Settings, TheFileAfterAGameHoldsThatGameAndLoadsBack)
{
    use_dummy_drivers();
    TempWorkDir work;
    ASSERT_EQ(startup_game(), 0);
    // The state a game leaves behind when it ends.
    world.gameRecord.score = 31337;
    world.gameRecord.height = 2048;
    world.gameRecord.level = 5;
    world.gameRecord.lives = 0;
    world.gameRecord.gameMode = GAME_MODE_ARCADE;
    shutdown_game();

    std::string file = read_file(SETTINGS_FILE_NAME);
    ASSERT_EQ(file.size(), 100u);
    // Offsets in the saved image: height at 0, level at 4, lives at 12, score at 28 and gameMode
    // at 32.
    EXPECT_EQ(le32(file, 28), 31337);
    EXPECT_EQ(le32(file, 0), 2048);
    EXPECT_EQ(le32(file, 4), 5);
    EXPECT_EQ(le32(file, 12), 0);
    EXPECT_EQ(le32(file, 32), GAME_MODE_ARCADE);

    // The record is cleared first, so the values that follow can only come from the file.
    world.gameRecord = GameRecord{};
    load_settings();
    EXPECT_EQ(world.gameRecord.score, 31337);
    EXPECT_EQ(world.gameRecord.height, 2048);
    EXPECT_EQ(world.gameRecord.level, 5);
    EXPECT_EQ(world.gameRecord.lives, 0);
    EXPECT_EQ(world.gameRecord.gameMode, GAME_MODE_ARCADE);
}

TEST(Settings, InRangeFieldsLoadByteForByteAndSaveBackUnchanged)
{
    TempWorkDir work(false);
    GameRecord r = unusual_record();
    r.playMode = PLAY_MODE_PLAYBACK;   // left while a replay was playing
    write_file(SETTINGS_FILE_NAME, bytes_of(r));

    load_settings();
    // A record saved in playback mode loads as record mode. Every other byte, the twelve unused
    // ones included, loads as written, and music volume 0 reaches the sound code.
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    r.playMode = PLAY_MODE_RECORD;
    EXPECT_EQ(bytes_of(world.gameRecord), bytes_of(r));
    EXPECT_EQ(music_volume(), 0);

    save_settings();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes_of(r));
}

TEST(Settings, AShortFileFillsTheFieldsItHoldsWholeAndTheRestTakeTheirDefaults)
{
    struct Case {
        size_t length;   // bytes in the file
        size_t whole;    // bytes of the whole fields among them
    };
    // An empty file, a file ending after the skill, inside the effect volume, inside the name
    // and inside the last field.
    const Case cases[] = {{0, 0}, {44, 44}, {45, 44}, {46, 46}, {65, 60}, {99, 96}};
    GameRecord defaults;
    game_record_defaults(defaults);
    const std::string file = bytes_of(unusual_record());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TempWorkDir work(false);
        write_file(SETTINGS_FILE_NAME, file.substr(0, c.length));

        load_settings();
        // The expected image is the file's whole fields followed by the default bytes, then
        // adjusted by the same two rules the load applies.
        const std::string image = file.substr(0, c.whole) + bytes_of(defaults).substr(c.whole);
        GameRecord expected = defaults;
        game_record_from_bytes(expected, reinterpret_cast<const uint8_t*>(image.data()), image.size());
        expected.playMode = PLAY_MODE_RECORD;   // always forced
        default_blank_player_name(expected);    // a name the file does not hold is the login name
        EXPECT_EQ(bytes_of(world.gameRecord), bytes_of(expected));
        // Nothing the file leaves out mutes the game or stops its physics.
        EXPECT_EQ(music_volume(), c.length < 48 ? 64 : 0);
        EXPECT_EQ(world.gameRecord.shipGravityY, c.length < 88 ? 3276 : 5000);
        EXPECT_EQ(world.gameRecord.speedLimit, c.length < 60 ? 98304 : 147456);
    }
}

TEST(Settings, AFileThatIsThereButCannotBeReadIsLeftAsItIs)
{
    struct Case {
        const char* what;
        void (*make)();
    };
    // Each case leaves a settings entry that cannot be read as a file. With the FIFO, a load that
    // opened it for reading would block waiting for a writer.
    std::vector<Case> cases = {
        {"a dangling link", [] { fs::create_symlink("gone", SETTINGS_FILE_NAME); }},
        {"a link loop", [] { fs::create_symlink(SETTINGS_FILE_NAME, SETTINGS_FILE_NAME); }},
        {"a directory", [] { fs::create_directory(SETTINGS_FILE_NAME); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(SETTINGS_FILE_NAME, 0644), 0); }},
    };
    // The superuser reads whatever the permissions say.
    if (geteuid() != 0)
        cases.push_back({"a file without read permission", [] {
                             write_file(SETTINGS_FILE_NAME, bytes_of(unusual_record()));
                             fs::permissions(SETTINGS_FILE_NAME, fs::perms::owner_write);
                         }});
    GameRecord defaults;
    game_record_defaults(defaults);
    defaults.playMode = PLAY_MODE_RECORD;
    default_blank_player_name(defaults);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work(false);
        c.make();
        // The entry's type and any link target are recorded so the save below can be shown to have
        // left them as they were.
        const fs::file_status before = fs::symlink_status(SETTINGS_FILE_NAME);
        const std::string target = fs::is_symlink(before) ? fs::read_symlink(SETTINGS_FILE_NAME).string() : "";

        testing::internal::CaptureStdout();
        load_settings();
        const std::string said = testing::internal::GetCapturedStdout();
        // The load reports one fixed line and uses the defaults, with play mode forced and the
        // login name filled in.
        EXPECT_EQ(said, "Couldn't read Cliffhop.cfg: playing with the default settings and leaving the file as it is.\n");
        EXPECT_EQ(bytes_of(world.gameRecord), bytes_of(defaults));
        world.gameRecord.score = 5;
        save_settings();

        EXPECT_EQ(fs::symlink_status(SETTINGS_FILE_NAME).type(), before.type());
        if (!target.empty()) {
            EXPECT_EQ(fs::read_symlink(SETTINGS_FILE_NAME).string(), target);
        }
        EXPECT_FALSE(fs::exists("Cliffhop.cfg.new"));
    }
    // A start without any file, as the next test expects to find the process.
    TempWorkDir clean(false);
    load_settings();
}

TEST(Settings, OutOfRangeFieldsFallBackToTheirDefaultsOneByOne)
{
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
        bool reset;
    };
    const uint8_t A = 'A';
    // reset tells whether the bytes at offset go back to their defaults. Ranges traced: sfxVolume
    // 0–128, musicVolume 0–128, recordSlot 0–9, skill 0 allowed but 2 and -1 refused, gameMode
    // 0–3, exhaustColourGroup 0–7. A name allows at most 8 bytes, each from space to '~'. gameMode
    // bytes 1,0,0,1 read as 16777217.
    const std::vector<Case> cases = {
        {"sfxVolume -1", 44, {0xff, 0xff}, true},
        {"sfxVolume 129", 44, {129, 0}, true},
        {"sfxVolume 0", 44, {0, 0}, false},
        {"musicVolume 128", 46, {128, 0}, false},
        {"musicVolume 300", 46, {0x2c, 0x01}, true},
        {"musicVolume -32768", 46, {0x00, 0x80}, true},
        {"recordSlot -1", 52, {0xff, 0xff, 0xff, 0xff}, true},
        {"recordSlot 10", 52, {10, 0, 0, 0}, true},
        {"recordSlot 0", 52, {0, 0, 0, 0}, false},
        {"skill 2", 40, {2, 0, 0, 0}, true},
        {"skill -1", 40, {0xff, 0xff, 0xff, 0xff}, true},
        {"skill 0", 40, {0, 0, 0, 0}, false},
        {"gameMode 0, before any game", 32, {0, 0, 0, 0}, false},
        {"gameMode 1", 32, {1, 0, 0, 0}, false},
        {"gameMode 4", 32, {4, 0, 0, 0}, true},
        {"gameMode -1", 32, {0xff, 0xff, 0xff, 0xff}, true},
        {"gameMode 2^24+1", 32, {1, 0, 0, 1}, true},
        {"exhaustColourGroup 0", 36, {0, 0}, false},
        {"exhaustColourGroup 8", 36, {8, 0}, true},
        {"exhaustColourGroup 65535", 36, {0xff, 0xff}, true},
        {"name of 12 letters, no terminator", 60, std::vector<uint8_t>(12, A), true},
        {"name of 9 letters", 60, {A, A, A, A, A, A, A, A, A, 0, 0, 0}, true},
        {"name with a control byte", 60, {A, 7, A, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"name with a byte above 126", 60, {A, 0xe9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"empty name", 60, std::vector<uint8_t>(12, 0), false},
        {"name of 1 letter", 60, {A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"name with printable symbols", 60, {'~', ' ', '!', '7', 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    GameRecord defaults;
    game_record_defaults(defaults);
    const std::string default_bytes = bytes_of(defaults);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work(false);
        std::string file = bytes_of(unusual_record());
        // Only the bytes of one field are changed. Every other field keeps its unusual in-range
        // value and must load unchanged.
        std::memcpy(&file[c.offset], c.bytes.data(), c.bytes.size());
        write_file(SETTINGS_FILE_NAME, file);

        load_settings();
        std::string expected = file;
        if (c.reset)
            expected.replace(c.offset, c.bytes.size(), default_bytes.substr(c.offset, c.bytes.size()));
        // Whatever the file holds, bytes 48–51 load as the value 1.
        expected.replace(48, 4, std::string("\x01\0\0\0", 4));   // playMode is always forced
        // When the name bytes at 60 end up blank, whether left blank by the case or restored to a
        // blank default, the login name is expected in their place.
        if (c.offset == 60 && expected[60] == '\0') {   // a blank name takes the login name
            std::string login = keyboard_name_for_login(login_name());
            expected.replace(60, login.size(), login);
        }
        EXPECT_EQ(bytes_of(world.gameRecord), expected);
    }
}

TEST(Settings, ASaveThatCannotCompleteKeepsThePreviousFile)
{
    struct Case {
        const char* what;
        void (*block)();
    };
    const Case cases[] = {
        {"a directory where the new file would go", [] { fs::create_directory("Cliffhop.cfg.new"); }},
        // The process may write no more than 50 bytes to a file: the write fails as on a full disk.
        {"a disk that fills up during the write", [] {
             // SIGXFSZ is ignored, so going past the 50-byte limit makes the write fail with an
             // error instead of ending the process.
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit limit {};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 50;
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    struct rlimit unlimited {};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work(false);
        const std::string previous = bytes_of(unusual_record());
        write_file(SETTINGS_FILE_NAME, previous);
        load_settings();
        world.gameRecord.score = 1;
        c.block();

        save_settings();
        // The limit is lifted before the file is read back, so the reading and the later cases run
        // without it.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME), previous);
    }
}

TEST(Settings, ALinkPlantedWhereTheNewFileGoesIsNotWrittenThrough)
{
    TempWorkDir work(false);
    const std::string replay = "a replay the link points at";
    write_file("replay0", replay);
    fs::create_symlink("replay0", "Cliffhop.cfg.new");
    game_record_defaults(world.gameRecord);
    world.gameRecord.score = 99;

    // The save must not write through the link. replay0 keeps its text, the settings file becomes
    // a regular file holding the record, and the .new name is gone.
    save_settings();
    EXPECT_EQ(read_file("replay0"), replay);
    EXPECT_FALSE(fs::is_symlink(SETTINGS_FILE_NAME));
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes_of(world.gameRecord));
    EXPECT_FALSE(fs::exists(fs::symlink_status("Cliffhop.cfg.new")));
}

TEST(Settings, ASaveReplacesAStaleLeftoverFromAnInterruptedSave)
{
    TempWorkDir work(false);
    write_file("Cliffhop.cfg.new", "half");
    game_record_defaults(world.gameRecord);
    world.gameRecord.score = 77;

    // A leftover .new file from an earlier save is replaced, and none is left afterwards.
    save_settings();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes_of(world.gameRecord));
    EXPECT_FALSE(fs::exists("Cliffhop.cfg.new"));
}
