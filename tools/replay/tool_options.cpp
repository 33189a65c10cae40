// cliffhop-replay's command line: the command, its files and every option, checked before anything runs.
#include "tool_options.h"

namespace {

// The commands the tool knows; a first word that is not in this list is an error.
const char* const COMMANDS[] = {"info", "verify", "bench", "bench-watch", "render", "shot", "frame", "link", "submit", "fetch"};

// An option that takes a value, with up to two commands it may be used with. An empty list, as
// --data has, allows it with any command, or with none.
struct ValueOption {
    const char* name;
    const char* commands[2];   // the commands it belongs to, or none for any
};
const ValueOption VALUE_OPTIONS[] = {
    {"--data", {}},          {"--passes", {"bench"}}, {"--scale", {"render", "shot"}}, {"--from", {"render"}},
    {"--to", {"render"}},    {"--at", {"shot", "frame"}}, {"--budget", {"bench-watch"}}, {"--base", {"link"}},
    {"--server", {"submit", "fetch"}}, {"--timeout", {"submit", "fetch"}}, {"--wait", {"submit"}},
};

// An option whose first entry is null belongs everywhere, including when no command was given;
// otherwise the command must match one of the entries.
bool belongs(const ValueOption& v, const std::string& command)
{
    if (v.commands[0] == nullptr)
        return true;
    for (const char* c : v.commands)
        if (c != nullptr && command == c)
            return true;
    return false;
}

// A whole number of at most nine digits, nothing else.
bool parse_count(const std::string& text, long& value)
{
    // Nine digits keep the value below a billion, so stol cannot overflow even a 32-bit long.
    // Signs and spaces are refused; leading zeros pass, so "007" gives 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stol(text);
    return true;
}

bool is_command(const std::string& word)
{
    for (const char* c : COMMANDS)
        if (word == c)
            return true;
    return false;
}

// One value option as written on the command line, kept until the command is known.
struct Given {
    std::string name;
    std::string value;
};

// Checks the value of one option against its command; empty when it is good.
std::string take_value(const Given& g, ToolOptions& o)
{
    // The three text options only need a non-empty value. Every other option must first pass
    // parse_count and then its own range.
    long n = 0;
    if (g.name == "--data") {
        if (g.value.empty())
            return "--data needs a folder";
        o.dataDir = g.value;
        return "";
    }
    if (g.name == "--base") {
        if (g.value.empty())
            return "--base needs the page's address";
        o.linkBase = g.value;
        return "";
    }
    if (g.name == "--server") {
        if (g.value.empty())
            return "--server needs the world table's address";
        o.world.server = g.value;
        return "";
    }
    // A value such as "-5" or "3x" fails here, and the message names the option.
    if (!parse_count(g.value, n))
        return g.name + " takes a whole number, not \"" + g.value + "\"";
    if (g.name == "--passes") {
        if (n < 1 || n > 1000)
            return "--passes takes 1 to 1000";
        o.passes = static_cast<int>(n);
    } else if (g.name == "--scale" && o.command == "shot") {
        if (n < 1 || n > SHOT_SCALE_MAX)
            return "--scale takes 1 to " + std::to_string(SHOT_SCALE_MAX);
        o.shot.scale = static_cast<int>(n);
    } else if (g.name == "--scale") {
        if (n < 1 || n > RENDER_SCALE_MAX)
            return "--scale takes 1 to " + std::to_string(RENDER_SCALE_MAX);
        o.render.scale = static_cast<int>(n);
    } else if (g.name == "--at") {
        o.shot.at = n;
    } else if (g.name == "--budget") {
        if (n < 1 || n > 4096)
            return "--budget takes 1 to 4096 (MiB)";
        o.budgetMiB = n;
    } else if (g.name == "--timeout") {
        if (n < 1 || n > 600)
            return "--timeout takes 1 to 600 (seconds)";
        o.world.timeoutSeconds = n;
    } else if (g.name == "--wait") {
        if (n > 3600)
            return "--wait takes 0 to 3600 (seconds)";
        o.world.waitSeconds = n;
    } else if (g.name == "--from") {
        o.render.from = n;
    } else {
        o.render.to = n;
    }
    return "";
}

// Checks how many positional words each command needs, and the options some commands cannot do
// without. A shot.at still at -1 means --at was never given.
std::string check_files(const ToolOptions& o)
{
    const size_t n = o.files.size();
    if (o.command == "info" && n != 1)
        return "info takes one replay file";
    if ((o.command == "verify" || o.command == "bench" || o.command == "bench-watch") && n == 0)
        return o.command + " needs at least one replay file";
    if (o.command == "render" && n != 2)
        return "render takes a replay file and the video file to write";
    if (o.command == "shot" && n != 2)
        return "shot takes a replay file and the PNG file to write";
    if (o.command == "shot" && o.shot.at < 0)
        return "shot needs --at F, the frame to show";
    if (o.command == "frame" && n != 2)
        return "frame takes a replay file and the BMP file to write";
    if (o.command == "frame" && o.shot.at < 0)
        return "frame needs --at F, the frame to show";
    if (o.command == "link" && n != 1)
        return "link takes one replay file";
    if (o.command == "submit" && n == 0)
        return "submit needs at least one replay file";
    if (o.command == "fetch" && n != 1 && n != 2)
        return "fetch takes a game's id and, if you like, the file to write";
    if ((o.command == "submit" || o.command == "fetch") && o.world.server.empty())
        return o.command + " needs --server URL, the world table's address";
    return "";
}

}  // namespace

// Parses in two passes. The first sorts arguments into positional words and value options without
// judging the values; the second checks each value once the command is known. Options may come
// before or after the command, and a repeated option keeps its last value. The first problem found
// ends the parse, with o.error set.
ToolOptions parse_tool_options(const std::vector<std::string>& args)
{
    ToolOptions o;
    std::vector<Given> given;
    std::vector<std::string> words;
    bool options_end = false;
    bool captions = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        // A lone "-", any word not starting with '-', and everything after "--" are positional
        // words.
        if (options_end || a.size() < 2 || a[0] != '-') {
            words.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--captions") {
            captions = true;
        } else {
            // Both --name=value and --name value are accepted. With no '=', the next argument is
            // consumed as the value even if it starts with '-'.
            const size_t eq = a.find('=');
            const std::string name = a.substr(0, eq);
            const ValueOption* known = nullptr;
            for (const ValueOption& v : VALUE_OPTIONS)
                if (name == v.name)
                    known = &v;
            if (known == nullptr) {
                o.error = "unknown option \"" + a + "\"";
                return o;
            }
            if (eq == std::string::npos && i + 1 >= args.size()) {
                o.error = name + " needs a value";
                return o;
            }
            given.push_back({name, eq != std::string::npos ? a.substr(eq + 1) : args[++i]});
        }
    }
    // The first positional word is the command; the rest are its files.
    if (!words.empty()) {
        o.command = words[0];
        o.files.assign(words.begin() + 1, words.end());
        // "help" as a command, as the tool has always taken it.
        if (o.command == "help" && o.files.empty()) {
            o.command.clear();
            o.help = true;
        }
    }
    // "help" followed by files stays the command, and is refused here as unknown.
    if (!o.command.empty() && !is_command(o.command)) {
        o.error = "unknown command \"" + o.command + "\"";
        return o;
    }
    // --captions is checked on its own because it takes no value and is not in VALUE_OPTIONS.
    if (captions && o.command != "render") {
        o.error = std::string("--captions belongs to render") + (o.command.empty() ? "" : ", not " + o.command);
        return o;
    }
    o.render.captions = captions;
    for (const Given& g : given) {
        for (const ValueOption& v : VALUE_OPTIONS) {
            if (g.name == v.name && !belongs(v, o.command)) {
                // The message names only the option's first command, so --scale given to info
                // reads "belongs to render, not info".
                o.error = g.name + " belongs to " + v.commands[0] + (o.command.empty() ? "" : ", not " + o.command);
                return o;
            }
        }
        o.error = take_value(g, o);
        if (!o.error.empty())
            return o;
    }
    // --help and --version skip the command and file checks, but a bad option or value still fails
    // above.
    if (o.help || o.version)
        return o;
    if (o.command.empty()) {
        o.error = "no command";
        return o;
    }
    o.error = check_files(o);
    if (!o.error.empty())
        return o;
    if (o.command == "render") {
        // A --to of -1 means the end of the game and never conflicts. Otherwise --from 50 --to 40
        // is refused, while equal values pass.
        if (o.render.to >= 0 && o.render.to < o.render.from) {
            o.error = "--to comes before --from";
            return o;
        }
        // check_files has already ensured exactly two files for render, shot and frame.
        o.render.replay = o.files[0];
        o.render.out = o.files[1];
    }
    // frame shares ShotRequest with shot.
    if (o.command == "shot" || o.command == "frame") {
        o.shot.replay = o.files[0];
        o.shot.out = o.files[1];
    }
    return o;
}
