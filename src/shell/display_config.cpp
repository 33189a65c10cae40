// display.cfg: full screen or window and the picture's scale, kept between runs as key=value lines.
#include "shell/display_config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/setting_lines.h"

const char* const DISPLAY_CONFIG_FILE_NAME = "display.cfg";
DisplayChoice displayChoiceOnFile;

namespace {

// A bigger file than this is not read at all, and never rewritten: rewriting the part that was
// read would lose the rest.
constexpr size_t FILE_LIMIT = SETTING_FILE_LIMIT;

// This header is only written when the old text is empty, that is, for a missing or empty file.
const char* const NEW_FILE_HEADER =
    "# Cliffhop's display, kept between runs.\n"
    "# mode: fullscreen or window. scale: auto (the largest whole multiple of 320 x 240 that fits),\n"
    "# fill (full screen as high as the monitor, aspect kept) or a whole number (the window's size).\n";

// A line without '=' gives an empty key, so display_config_text copies it unchanged.
std::string key_of(const std::string& line)
{
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : trimmed(line.substr(0, eq));
}

std::string mode_text(int32_t fullscreen)
{
    // Any value other than 0 is written as "fullscreen".
    return fullscreen != 0 ? "fullscreen" : "window";
}

// The file's text: 0 when it was read whole (a missing file reads as empty), else why not.
int read_text(const std::string& path, std::string& text)
{
    const int err = read_file_whole(path, text, FILE_LIMIT);
    // Any other error, EFBIG for a file over FILE_LIMIT among them, goes back to the caller. Both
    // load and save report it.
    return err == ENOENT ? 0 : err;
}

void say_unread(const std::string& path, int err)
{
    if (err == EFBIG)
        std::fprintf(stderr, "%s: larger than %zu KiB, so not read; it is left as it is\n", path.c_str(),
                     FILE_LIMIT / 1024);
    else
        std::fprintf(stderr, "%s: cannot be read (%s); it is left as it is\n", path.c_str(), std::strerror(err));
}

}  // namespace

int parse_scale(const std::string& value, int32_t* scale)
{
    if (value == "auto") {
        *scale = SCALE_AUTO;
        return 1;
    }
    if (value == "fill") {
        *scale = SCALE_FILL;
        return 1;
    }
    // At most two characters, so "007" or "100" are rejected before any arithmetic. Example: "12"
    // gives n = 1, then 12.
    if (value.empty() || value.size() > 2)
        return 0;
    int32_t n = 0;
    for (char c : value) {
        // A sign or any other non-digit fails. *scale is only written on success, so
        // parse_display_config keeps the earlier value when a value is bad.
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    // "0" and "00" reach this point as n = 0 and are rejected here.
    if (n < 1 || n > SCALE_MAX)
        return 0;
    *scale = n;
    return 1;
}

std::string scale_text(int32_t scale)
{
    if (scale == SCALE_FILL)
        return "fill";
    if (scale >= 1 && scale <= SCALE_MAX)
        return std::to_string(scale);
    // SCALE_AUTO and any value out of range both give "auto", which parse_scale reads back as
    // SCALE_AUTO.
    return "auto";
}

DisplayChoice parse_display_config(const std::string& text, const std::string& file_name, DisplayChoice start)
{
    DisplayChoice c = start;
    int number = 0;
    for (const std::string& raw : lines_of(text)) {
        // Every line is counted, blank and comment lines too, so the number in a message matches
        // the line in the file.
        number++;
        const std::string line = trimmed(raw);
        if (!is_setting_line(line))
            continue;
        const size_t eq = line.find('=');
        const char* problem = nullptr;
        std::string what;
        if (eq == std::string::npos) {
            problem = "is no key=value line";
            what = line;
        } else {
            const std::string key = trimmed(line.substr(0, eq));
            const std::string value = trimmed(line.substr(eq + 1));
            if (key == "mode") {
                if (value == "fullscreen" || value == "window")
                    c.fullscreen = value == "fullscreen" ? 1 : 0;
                else
                    problem = "mode must be fullscreen or window";
                what = value;
            } else if (key == "scale") {
                if (parse_scale(value, &c.scale) == 0)
                    problem = "scale must be auto, fill or a whole number from 1 to 32";
                what = value;
            } else {
                problem = "unknown key";
                what = key;
            }
        }
        // A bad line is reported and skipped, and parsing goes on with the next line.
        if (problem != nullptr)
            std::fprintf(stderr, "%s:%d: %s (\"%s\"), line ignored\n", file_name.c_str(), number, problem,
                         terminal_excerpt(what).c_str());
    }
    return c;
}

DisplayChoice load_display_config(const std::string& path)
{
    std::string text;
    const int err = read_text(path, text);
    // An unreadable file is reported but does not stop the start. The choice still comes from
    // parsing whatever text holds, on top of the defaults.
    if (err != 0)
        say_unread(path, err);
    displayChoiceOnFile = parse_display_config(text, path);
    return displayChoiceOnFile;
}

std::string display_config_text(const std::string& old_text, const DisplayChoice& choice)
{
    const std::string mode_line = "mode=" + mode_text(choice.fullscreen);
    const std::string scale_line = "scale=" + scale_text(choice.scale);
    std::string text = old_text.empty() ? NEW_FILE_HEADER : "";
    bool has_mode = false, has_scale = false;
    for (const std::string& raw : lines_of(old_text)) {
        const std::string line = trimmed(raw);
        // Blank and comment lines get an empty key and are copied as raw, with their spacing kept.
        // Every mode or scale line is rewritten, so two mode= lines both take the new mode.
        const std::string key = is_setting_line(line) ? key_of(line) : std::string();
        if (key == "mode") {
            text += mode_line + "\n";
            has_mode = true;
        } else if (key == "scale") {
            text += scale_line + "\n";
            has_scale = true;
        } else {
            text += raw + "\n";
        }
    }
    if (!has_mode)
        text += mode_line + "\n";
    if (!has_scale)
        text += scale_line + "\n";
    return text;
}

int save_display_config(const std::string& path, const DisplayChoice& choice)
{
    std::string old_text;
    const int read_err = read_text(path, old_text);
    // A file that could not be read, one over FILE_LIMIT for example, is never overwritten, and
    // the save reports failure.
    if (read_err != 0) {
        say_unread(path, read_err);
        return 0;
    }
    // Example: for a missing file, old_text is empty, so the result is the header followed by
    // "mode=window" and "scale=2" for a window at scale 2.
    const std::string text = display_config_text(old_text, choice);
    const int err = write_file_safely(path, text.data(), text.size());
    if (err != 0) {
        report_save_problem(path, err);
        return 0;
    }
    return 1;
}

DisplayChoice display_choice_at_start(const CommandLine& command_line)
{
    DisplayChoice c = load_display_config(DISPLAY_CONFIG_FILE_NAME);
    // -1 means neither --fullscreen nor --window was given.
    if (command_line.fullscreen >= 0)
        c.fullscreen = command_line.fullscreen;
    if (command_line.scaleGiven)
        c.scale = command_line.scale;
    // The command line's values go into the returned choice only, not into displayChoiceOnFile. A
    // choice that differs from the file therefore counts as a change when
    // save_display_choice_if_changed runs.
    return c;
}

void save_display_choice_if_changed()
{
    // displayChoiceOnFile only follows the choice once a write succeeds, so after a failed save
    // the choice still counts as changed at the next call.
    if (displayChoice != displayChoiceOnFile && save_display_config(DISPLAY_CONFIG_FILE_NAME, displayChoice) == 1)
        displayChoiceOnFile = displayChoice;
}
