// A refusal before the game starts: told on standard error, and in a window of the game's own where nobody reads that.
#include "shell/refusal.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "render/surface.h"
#include "shell/paths.h"

namespace {

// The game's font, from the data the game would have used: --data's, the folder it was started
// in, the installed one.
std::string refusal_font(const std::string& data_option)
{
    std::vector<std::string> folders;
    if (!data_option.empty())
        folders.push_back(data_option);
    folders.push_back(".");
    folders.push_back(installed_data_folder());
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const std::string path = folder + "/" + FONT_PATH;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return path;
    }
    return "";
}

}  // namespace

bool refusal_needs_window()
{
    return isatty(STDERR_FILENO) == 0;
}

void tell_refusal(const std::string& message, const std::string& data_option)
{
    std::fprintf(stderr, "cliffhop: %s\n", message.c_str());
    std::fflush(stderr);
    if (!refusal_needs_window())
        return;
    const std::string font = refusal_font(data_option);
    if (!font.empty())
        show_message_window("Cliffhop", message, font);
}
