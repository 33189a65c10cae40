// The command line: the display options, --help, --version and what a mistyped option gets.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "render/present.h"
#include "shell/command_line.h"

namespace {

CommandLine parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "cliffhop");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, OptionsAreReadInOrder)
{
    struct Case {
        std::vector<const char*> args;
        int32_t action;
        int32_t fullscreen;
        bool scaleGiven;
        int32_t scale;
    };
    const Case cases[] = {
        {{}, COMMAND_RUN, -1, false, 0},
        {{"--window"}, COMMAND_RUN, 0, false, 0},
        {{"--fullscreen"}, COMMAND_RUN, 1, false, 0},
        {{"--window", "--scale", "3"}, COMMAND_RUN, 0, true, 3},
        {{"--scale=32"}, COMMAND_RUN, -1, true, 32},
        {{"--scale", "fill"}, COMMAND_RUN, -1, true, SCALE_FILL},
        {{"--scale", "2", "--scale", "auto"}, COMMAND_RUN, -1, true, SCALE_AUTO},
        {{"--window", "--fullscreen"}, COMMAND_RUN, 1, false, 0},
        {{"--help"}, COMMAND_HELP, -1, false, 0},
        {{"-h"}, COMMAND_HELP, -1, false, 0},
        {{"--window", "--version", "--no-such-thing"}, COMMAND_VERSION, 0, false, 0},
        {{"--bogus"}, COMMAND_MISUSE, -1, false, 0},
        {{"--window", "extra"}, COMMAND_MISUSE, -1, false, 0},
        {{"--scale"}, COMMAND_MISUSE, -1, false, 0},
        {{"--scale", "0"}, COMMAND_MISUSE, -1, false, 0},
        {{"--scale", "33"}, COMMAND_MISUSE, -1, false, 0},
        {{"--scale=", "3"}, COMMAND_MISUSE, -1, false, 0},
        {{"--Window"}, COMMAND_MISUSE, -1, false, 0},
        {{"--scale", "--help"}, COMMAND_MISUSE, -1, false, 0},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args)
            line += std::string(" ") + a;
        SCOPED_TRACE("cliffhop" + line);
        const CommandLine got = parse(c.args);
        EXPECT_EQ(got.action, c.action);
        if (c.action == COMMAND_MISUSE) {
            EXPECT_FALSE(got.problem.empty());
            continue;
        }
        EXPECT_EQ(got.fullscreen, c.fullscreen);
        EXPECT_EQ(got.scaleGiven, c.scaleGiven);
        if (c.scaleGiven) {
            EXPECT_EQ(got.scale, c.scale);
        }
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAMistakeOnStandardError)
{
    struct Case {
        std::vector<const char*> args;
        int status;
        const char* out_holds;
        const char* err_holds;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--scale N", nullptr},
        {{"--version"}, 0, "cliffhop 1.0\n", nullptr},
        {{"--frobnicate"}, 2, nullptr, "cliffhop: unknown option \"--frobnicate\"\nUsage: cliffhop"},
        {{"--scale", "x"}, 2, nullptr, "not \"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = answer_command_line(parse(c.args));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(c.out_holds == nullptr ? out.empty() : out.find(c.out_holds) != std::string::npos, true) << out;
        EXPECT_EQ(c.err_holds == nullptr ? err.empty() : err.find(c.err_holds) != std::string::npos, true) << err;
    }
    // The usage names every option the game takes.
    for (const char* option : {"--fullscreen", "--window", "--scale", "--help", "--version"})
        EXPECT_NE(std::string(command_line_usage()).find(option), std::string::npos) << option;
}

}  // namespace
