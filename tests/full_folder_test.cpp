// A full disk and a read-only folder: every save that cannot be made is told, on the game-over screen and on standard error, and what was there is kept.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/files.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/new_game.h"
#include "render/hud.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/display_config.h"
#include "shell/main_loop.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

// The player's folder is a small file system of its own, mounted over a folder of the test's.
class SmallFolder : public ::testing::Test {
protected:
    // Each setup step that this machine cannot do skips the test instead of failing it. The game
    // is started with start_up_game (startup_game) before changing into the small folder, so
    // start-up runs in the test's own folder and only the saves made afterwards land in the small
    // file system.
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "skipped: mounting a small tmpfs needs the superuser";
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>();
        fs::create_directory("small");
        // The 256 KiB limit keeps fill_up short. A failed mount, for example without mount rights
        // in a container, skips the test and gives the reason from errno.
        if (::mount("tmpfs", "small", "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "skipped: cannot mount a tmpfs here: " << std::strerror(errno);
        // Set only after the mount succeeded, so TearDown never detaches a folder that nothing was
        // mounted on.
        mounted = true;
        ASSERT_EQ(startup_game(), 0);
        // From here on the game's files are the small folder's.
        ASSERT_EQ(::chdir("small"), 0);
        // The game's read-only data is linked, not copied, so the small file system holds only
        // what the game writes and the filler.
        for (const char* data : {"Images", "bscript", "font", "sounds", "music", "musicdir.cfg"})
            fs::create_symlink(work->path() + "/" + data, data);
        fs::create_directory("HiScore");
        // The slot-0 replay, the settings file and the display file exist before any test fills
        // the disk or locks the folder, so each test can check that a failed save left them byte
        // for byte as they were.
        write_replay_file("replay0", GAME_MODE_CLASSIC, {{40, 0x01}}, true);
        old_replay = read_file("replay0");
        write_file(SETTINGS_FILE_NAME, std::string(100, '\x01'));
        write_file("display.cfg", "mode=window\n");
    }
    void TearDown() override
    {
        // work is null when SetUp skipped before creating it. The process first leaves the small
        // folder, since its working directory sits inside the mount.
        if (work) {
            ::chdir(work->path().c_str());
            // MNT_DETACH unmounts lazily, so a file still open inside the mount does not stop
            // TearDown.
            if (mounted)
                ::umount2("small", MNT_DETACH);
            work.reset();
        }
    }
    // Fills the file system to the last byte.
    void fill_up()
    {
        // The filler is truncated on open, so a second fill_up in one test starts again from an
        // empty filler.
        int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string chunk(4096, 'f');
        // Whole 4 KiB chunks are written until a write fails or writes nothing. The second loop
        // then writes single bytes to take up the space left below one chunk.
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        while (::write(fd, chunk.data(), 1) > 0) {
        }
        // The last failing write must have failed for lack of space, which shows the loops stopped
        // at a full disk and not for another reason.
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    void make_read_only()
    {
        const std::string small = work->path() + "/small";
        // An absolute path is used because the working directory is inside the mount. The remount
        // keeps the files readable but refuses every write.
        ASSERT_EQ(::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    }
    // A live Classic game whose time runs out at once, played to its end.
    void play_a_game_to_its_end()
    {
        // Slot 0 makes the game's recording go to replay0, the file SetUp wrote, so the test can
        // check whether it was replaced.
        world.gameRecord.recordSlot = 0;
        start_new_game(world, GAME_MODE_CLASSIC, ticks_ms());
        ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
        // With one unit of time left and the second timer at 1, the time runs out on the first
        // second tick of the game.
        world.gameRecord.timeLeft = 1;
        world.counters.secondTimer = 1;
        // The 4000-frame cap ends the loop even if the game never reaches either end screen.
        for (int i = 0; i < 4000 && world.screen.screenState != SCREEN_GAME_OVER && world.screen.screenState != SCREEN_HIGH_SCORES; i++)
            run_frame();
    }
    // Whether the game-over screen shows a line under "GAME OVER": ink on the rows below it.
    static bool line_under_game_over()
    {
        // The screen is cleared to 0 first, so any non-zero pixel in the band can only come from
        // draw_game_over. The band runs from 10 rows below the middle to 16 rows above the bottom.
        fill_rect(screen, nullptr, 0);
        draw_game_over(screen);
        for (int y = screen.height / 2 + 10; y < screen.height - 16; y++)
            for (int x = 0; x < screen.width; x++)
                if (screen.pixels[static_cast<size_t>(y * screen.pitch + x)] != 0)
                    return true;
        return false;
    }
    std::unique_ptr<TempWorkDir> work;
    bool mounted = false;
    std::string old_replay;
};

TEST_F(SmallFolder, AGameOnAFullDiskSaysSoAndKeepsTheSlotsGame)
{
    fill_up();
    testing::internal::CaptureStderr();
    play_a_game_to_its_end();
    const std::string said = testing::internal::GetCapturedStderr();

    // Staying on the game-over screen and not reaching the high-score table matches HiScore
    // staying empty below.
    EXPECT_EQ(world.screen.screenState, SCREEN_GAME_OVER) << "nothing entered a table";
    EXPECT_EQ(saveProblem, "disk full");
    EXPECT_NE(said.find("could not save replay0: disk full"), std::string::npos) << said;
    EXPECT_EQ(read_file("replay0"), old_replay) << "the slot keeps its last game";
    // No .new file is left behind after the failed save.
    EXPECT_FALSE(fs::exists("replay0.new"));
    EXPECT_TRUE(fs::is_empty("HiScore"));
    EXPECT_TRUE(line_under_game_over()) << "\"Could not save: disk full\" is drawn";

    // The next game is saved again and says nothing.
    fs::remove("filler");
    // The filler is gone, so the same slot can be written again. A successful save leaves
    // saveProblem empty and draws no line.
    play_a_game_to_its_end();
    EXPECT_EQ(saveProblem, "");
    EXPECT_FALSE(line_under_game_over());
    EXPECT_NE(read_file("replay0"), old_replay);
}

TEST_F(SmallFolder, SettingsOnAFullDiskAreToldAndTheOldFileKept)
{
    fill_up();
    world.gameRecord.sfxVolume = 3;
    testing::internal::CaptureStderr();
    // The settings file already holds 100 bytes of 0x01 and sfxVolume has been changed, so a
    // successful write would have changed the file.
    save_settings();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not save Cliffhop.cfg: disk full"), std::string::npos) << said;
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), std::string(100, '\x01'));
    EXPECT_FALSE(fs::exists("Cliffhop.cfg.new"));
}

TEST_F(SmallFolder, ReadOnlyFolderLosesNothingAndSaysWhatItCouldNotSave)
{
    make_read_only();
    testing::internal::CaptureStderr();
    play_a_game_to_its_end();
    world.gameRecord.sfxVolume = 3;
    save_settings();
    // Three different savers are tried against the same read-only folder. Each must name its own
    // file on standard error.
    save_display_config("display.cfg", DisplayChoice{1, 2});
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(world.screen.screenState, SCREEN_GAME_OVER);
    EXPECT_EQ(saveProblem, "read-only folder");
    EXPECT_TRUE(line_under_game_over());
    for (const char* file : {"replay0", "Cliffhop.cfg", "display.cfg"})
        EXPECT_NE(said.find(std::string("could not save ") + file + ": read-only folder"), std::string::npos)
            << file << ": " << said;
    EXPECT_EQ(read_file("replay0"), old_replay);
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), std::string(100, '\x01'));
    EXPECT_EQ(read_file("display.cfg"), "mode=window\n");
}

}  // namespace
