// The command line: the display options (full screen or window and the scale, read in order) and a
// replay file to play.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "platform/display.h"
#include "shell/command_line.h"

namespace {

// Puts "cliffhop" in front as argv[0], so each table lists only the options; for example
// {"--window"} reaches parse_command_line as argc 2.
CommandLine parse(std::vector<const char*> args)
{
    // The vector holds pointers to string literals, so args.data() stays valid for the whole call.
    args.insert(args.begin(), "cliffhop");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, DisplayOptionsAreReadInOrder)
{
    // In fullscreen, -1 means neither --window nor --fullscreen was given, 0 means window and 1
    // means full screen.
    struct Case {
        std::vector<const char*> args;
        int32_t fullscreen;
        bool scaleGiven;
        int32_t scale;
        const char* error;   // a part of the message, or empty for none
    };
    // When options repeat, the last one wins: "--window --fullscreen" ends at 1, and "--scale 2
    // --scale auto" ends at auto. Options before a bad one still take effect, so "--window -x"
    // keeps 0. scaleGiven is set even when the value is refused. Values from 1 to 32 pass, and 0
    // and 33 fail. "--scale=" does not take the next word as its value. "--data" consumes its
    // folder. Option names are case-sensitive.
    const Case cases[] = {
        {{}, -1, false, 0, ""},
        {{"--window"}, 0, false, 0, ""},
        {{"--fullscreen"}, 1, false, 0, ""},
        {{"--window", "--scale", "3"}, 0, true, 3, ""},
        {{"--scale=32"}, -1, true, 32, ""},
        {{"--scale", "fill"}, -1, true, SCALE_FILL, ""},
        {{"--scale", "2", "--scale", "auto"}, -1, true, SCALE_AUTO, ""},
        {{"--window", "--fullscreen"}, 1, false, 0, ""},
        {{"--window", "--data", "/opt/game", "--scale", "1"}, 0, true, 1, ""},
        {{"--scale"}, -1, true, 0, "--scale takes a whole number from 1 to 32, auto or fill, not \"\""},
        {{"--scale", "0"}, -1, true, 0, "not \"0\""},
        {{"--scale", "33"}, -1, true, 0, "not \"33\""},
        {{"--scale=", "3"}, -1, true, 0, "not \"\""},
        {{"--scale", "--help"}, -1, true, 0, "not \"--help\""},
        {{"--scales", "3"}, -1, false, 0, "unknown option \"--scales\""},
        {{"--Window"}, -1, false, 0, "unknown option \"--Window\""},
        {{"--window", "-x"}, 0, false, 0, "unknown option \"-x\""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args)
            line += std::string(" ") + a;
        // Failures are labelled with the whole line, for example "cliffhop --scale 0".
        SCOPED_TRACE("cliffhop" + line);
        const CommandLine got = parse(c.args);
        EXPECT_EQ(got.fullscreen, c.fullscreen);
        EXPECT_EQ(got.scaleGiven, c.scaleGiven);
        // The scale is compared only on success, because no value is promised when an error is
        // reported.
        if (std::string(c.error).empty()) {
            EXPECT_EQ(got.error, "");
            EXPECT_EQ(got.scale, c.scale);
        } else {
            // The message is matched as a substring, so only the quoted part of it is fixed.
            EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
        }
    }
    // The usage names every option the game takes.
    for (const char* option : {"--fullscreen", "--window", "--scale N", "--data DIR", "--help", "--version"})
        EXPECT_NE(std::string(COMMAND_LINE_USAGE).find(option), std::string::npos) << option;
}

TEST(CommandLine, AReplayFileIsPlayedAndMayEndTheGame)
{
    struct Case {
        std::vector<const char*> args;
        const char* file;
        bool quitAtEnd;
        const char* error;   // a part of the message, or empty for none
    };
    // A bare word is the replay file, and "--" ends the options so that "-odd-name" is a file.
    // With two files, the first is kept and an error is reported. --quit-at-end may come before or
    // after the file, but without a file it is an error even though the flag stays set.
    const Case cases[] = {
        {{"sent.replay"}, "sent.replay", false, ""},
        {{"--window", "/tmp/replay3", "--quit-at-end"}, "/tmp/replay3", true, ""},
        {{"--quit-at-end", "a b.replay"}, "a b.replay", true, ""},
        {{"--", "-odd-name"}, "-odd-name", false, ""},
        {{"one", "two"}, "one", false, "one replay at a time"},
        {{"--quit-at-end"}, "", true, "--quit-at-end goes with a replay FILE"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args)
            line += std::string(" ") + a;
        SCOPED_TRACE("cliffhop" + line);
        const CommandLine got = parse(c.args);
        EXPECT_EQ(got.replayFile, c.file);
        EXPECT_EQ(got.quitAtEnd, c.quitAtEnd);
        if (std::string(c.error).empty())
            EXPECT_EQ(got.error, "");
        else
            EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    }
    // The usage text also names --quit-at-end.
    EXPECT_NE(std::string(COMMAND_LINE_USAGE).find("--quit-at-end"), std::string::npos);
}

}  // namespace
