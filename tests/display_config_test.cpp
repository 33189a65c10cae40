// display.cfg: good, unknown and broken lines; writing keeps the player's own lines; the choice lasts.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/display.h"
#include "shell/display_config.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

// Counts newline characters only, so a last line with no '\n' after it is not counted.
int count_lines(const std::string& s)
{
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

TEST(DisplayConfig, GoodLinesSetTheChoiceAndEveryBadLineIsNamedOnce)
{
    struct Case {
        const char* name;
        const char* text;
        int32_t fullscreen;
        int32_t scale;
        const char* messages;   // what standard error must hold, line by line
    };
    // Whitespace around the key and the value, a trailing CR, blank lines and lines starting with
    // '#' are all passed over; line numbers still count them. A later line of a key overrides an
    // earlier one, and a rejected line keeps what was there before, so in the bad-values case
    // scale stays 4 and mode stays at its default.
    const Case cases[] = {
        {"empty", "", 1, SCALE_AUTO, ""},
        {"window, 3x", "mode=window\nscale=3\n", 0, 3, ""},
        {"comments, blanks, spaces and CRLF", "# my display\n\n  mode = window \r\n\t# scale=9\nscale= fill\r\n", 0,
         SCALE_FILL, ""},
        {"the last line of a key wins", "scale=2\nscale=auto\nmode=window\nmode=fullscreen\n", 1, SCALE_AUTO, ""},
        {"largest scale, no line end", "scale=32", 1, 32, ""},
        {"unknown key", "mode=window\ncolour=blue\nscale=2\n", 0, 2, "test.cfg:2: unknown key (\"colour\"), line ignored\n"},
        {"bad values keep what was there",
         "scale=4\nscale=0\nscale=33\nscale=-1\nscale=3x\nscale=\nmode=Window\nmode=\n", 1, 4,
         "test.cfg:2: scale must be auto, fill or a whole number from 1 to 32 (\"0\"), line ignored\n"
         "test.cfg:3: scale must be auto, fill or a whole number from 1 to 32 (\"33\"), line ignored\n"
         "test.cfg:4: scale must be auto, fill or a whole number from 1 to 32 (\"-1\"), line ignored\n"
         "test.cfg:5: scale must be auto, fill or a whole number from 1 to 32 (\"3x\"), line ignored\n"
         "test.cfg:6: scale must be auto, fill or a whole number from 1 to 32 (\"\"), line ignored\n"
         "test.cfg:7: mode must be fullscreen or window (\"Window\"), line ignored\n"
         "test.cfg:8: mode must be fullscreen or window (\"\"), line ignored\n"},
        {"no key=value", "window\n=3\n", 1, SCALE_AUTO,
         "test.cfg:1: is no key=value line (\"window\"), line ignored\ntest.cfg:2: unknown key (\"\"), line ignored\n"},
        {"what reaches the terminal is printable", "\x1b[2Jmode=x\n", 1, SCALE_AUTO,
         "test.cfg:1: unknown key (\"?[2Jmode\"), line ignored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything written to standard error until GetCapturedStderr is collected instead of
        // shown; both calls come from Google Test's internal namespace.
        testing::internal::CaptureStderr();
        const DisplayChoice got = parse_display_config(c.text, "test.cfg");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got.fullscreen, c.fullscreen);
        EXPECT_EQ(got.scale, c.scale);
        EXPECT_EQ(err, c.messages);
    }
    // A long value is cut short for the message.
    testing::internal::CaptureStderr();
    // A value of 100 nines: the message shows its start followed by "...", on a single line.
    parse_display_config("scale=" + std::string(100, '9') + "\n", "test.cfg");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"9999999999999999999999999999999999999999...\""), std::string::npos) << err;
    EXPECT_EQ(count_lines(err), 1);
}

TEST(DisplayConfig, WritingKeepsThePlayersLinesAndReadsBackTheSame)
{
    // false: an empty folder with no links to the game data.
    TempWorkDir work(false);
    // Fullscreen flag first, then scale: {0, 3} is a window at 3x.
    const DisplayChoice window3{0, 3};
    // No file yet: a short explanation, then the two keys.
    ASSERT_EQ(save_display_config("display.cfg", window3), 1);
    std::string text = read_file("display.cfg");
    // rfind from position 0 finds "# " only at the very start: the file opens with a comment.
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_NE(text.find("\nmode=window\nscale=3\n"), std::string::npos) << text;
    EXPECT_EQ(load_display_config("display.cfg"), window3);
    // Loading also sets displayChoiceOnFile to what was read.
    EXPECT_EQ(displayChoiceOnFile, window3);

    // The player's comments and lines the game does not know stay where they are; a key missing is added.
    write_file("display.cfg", "# mine\nmode = window\nvsync=on\n");
    // mode is rewritten in place without the spaces, the unknown vsync line stays, and the missing
    // scale is added at the end.
    ASSERT_EQ(save_display_config("display.cfg", DisplayChoice{1, SCALE_FILL}), 1);
    EXPECT_EQ(read_file("display.cfg"), "# mine\nmode=fullscreen\nvsync=on\nscale=fill\n");

    // Nothing but the file itself is left behind, readable as any file the game writes.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(".")) {
        entries++;
        EXPECT_EQ(e.path().filename(), "display.cfg");
    }
    EXPECT_EQ(entries, 1);
    struct stat st {};
    ASSERT_EQ(stat("display.cfg", &st), 0);
    // The owner can read and write the saved file.
    EXPECT_NE(st.st_mode & S_IRUSR, 0u);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

TEST(DisplayConfig, AMissingOrStrangeFileGivesTheDefaults)
{
    TempWorkDir work(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_display_config("display.cfg"), DisplayChoice());
    fs::create_directory("display.cfg");   // not a file: nothing is read, nothing breaks
    EXPECT_EQ(load_display_config("display.cfg"), DisplayChoice());
    // Saving over a folder gives 0 and leaves the folder standing.
    EXPECT_EQ(save_display_config("display.cfg", DisplayChoice{0, 2}), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("display.cfg: cannot be read"), std::string::npos) << said;
    EXPECT_NE(said.find("left as it is"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_directory("display.cfg"));
}

TEST(DisplayConfig, ALongFileIsReadWholeAndRewrittenWhole)
{
    TempWorkDir work(false);
    // Ten thousand comment lines (over 64 KiB), the setting at the end, no newline after it.
    std::string notes;
    for (int i = 0; i < 10000; i++)
        notes += "# the player's note number " + std::to_string(i) + "\n";
    const std::string text = notes + "mode=window\nscale=2";
    // Guards that the notes alone pass 64 KiB, so the test covers a file longer than that.
    ASSERT_GT(notes.size(), 64u * 1024);
    write_file("display.cfg", text);

    EXPECT_EQ(load_display_config("display.cfg"), (DisplayChoice{0, 2}));
    ASSERT_EQ(save_display_config("display.cfg", DisplayChoice{1, 2}), 1);
    // EXPECT_TRUE prints only the message on failure, not both long strings; the last line gains
    // its newline.
    EXPECT_TRUE(read_file("display.cfg") == notes + "mode=fullscreen\nscale=2\n") << "every note kept, the mode changed";
}

TEST(DisplayConfig, AFileTooLargeToReadIsRefusedAndNeverRewritten)
{
    TempWorkDir work(false);
    // Over 2 MiB: loading gives the defaults, and saving gives 0 without touching the file.
    const std::string text = "mode=window\n" + std::string(2 * 1024 * 1024, '#') + "\n";
    write_file("display.cfg", text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_display_config("display.cfg"), DisplayChoice());
    EXPECT_EQ(save_display_config("display.cfg", DisplayChoice{0, 3}), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("display.cfg: larger than 1024 KiB, so not read; it is left as it is"), std::string::npos)
        << said;
    EXPECT_EQ(read_file("display.cfg"), text);
}

TEST(DisplayConfig, AFolderThatCannotBeWrittenIsToldAndTheFileKept)
{
    TempWorkDir work(false);
    write_file("display.cfg", "mode=window\n");
    // A folder under the name the new file needs, so the save fails and must leave the old file as
    // it was.
    fs::create_directory("display.cfg.new");   // where the new file must go: the save cannot be made
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_display_config("display.cfg", DisplayChoice{1, 3}), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not save display.cfg"), std::string::npos) << said;
    EXPECT_EQ(read_file("display.cfg"), "mode=window\n");
}

TEST(DisplayConfig, TheChoiceLastsFromOneRunToTheNext)
{
    // Not a GameTest, so the dummy drivers are set up here, before the folder with the game data
    // is made.
    use_dummy_drivers();
    TempWorkDir work;
    write_file("display.cfg", "# kept\nmode=window\nscale=2\n");
    ASSERT_EQ(startup_game(), 0);
    EXPECT_EQ(displayChoice, (DisplayChoice{0, 2}));
    // A window at scale 2 gives a 640 by 480 picture.
    EXPECT_EQ(display_pixels().width, 640);
    EXPECT_EQ(display_pixels().height, 480);
    shutdown_game();
    // When the choice matches what was read, shutdown leaves the file exactly as it was.
    EXPECT_EQ(read_file("display.cfg"), "# kept\nmode=window\nscale=2\n") << "nothing changed: nothing written";

    // The command line wins over the file, and what it chose is kept.
    CommandLine full;
    // Only fullscreen is set on the command line, so the scale of 2 still comes from the file.
    full.fullscreen = 1;
    ASSERT_EQ(startup_game(full), 0);
    EXPECT_EQ(displayChoice.fullscreen, 1);
    EXPECT_EQ(displayChoice.scale, 2);
    shutdown_game();
    EXPECT_EQ(read_file("display.cfg"), "# kept\nmode=fullscreen\nscale=2\n");

    // A switch during the run is kept too.
    ASSERT_EQ(startup_game(), 0);
    // The previous run left fullscreen, so this switches to a window, and shutdown saves that.
    toggle_fullscreen();
    shutdown_game();
    EXPECT_EQ(read_file("display.cfg"), "# kept\nmode=window\nscale=2\n");
}

}  // namespace
