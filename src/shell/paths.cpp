// Where the game runs: its read-only data, and the player's own folder it works in.
#include "shell/paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef CLIFFHOP_DATA_DIR
#define CLIFFHOP_DATA_DIR "/usr/local/share/games/cliffhop"
#endif
#ifndef CLIFFHOP_DATA_FROM_PROGRAM
#define CLIFFHOP_DATA_FROM_PROGRAM "../share/games/cliffhop"
#endif

const char* const BUILT_IN_DATA_FOLDER = CLIFFHOP_DATA_DIR;

namespace {

// Everything the game opens in its working folder that comes with the game rather than the player.
const char* const DATA_ENTRIES[] = {"Images", "font", "bscript", "sounds", "music", "musicdir.cfg", "demos"};

bool is_file(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The canonical absolute path of an existing folder; empty when it cannot be resolved.
std::string real_path(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string reason(const std::string& what, const std::string& path, int err)
{
    return what + " " + path + ": " + std::strerror(err);
}

// mkdir -p, private like every folder made in the player's home.
int make_folders(const std::string& path, std::string& why)
{
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/')
            continue;
        std::string part = path.substr(0, at);
        if (is_dir(part) || mkdir(part.c_str(), 0700) == 0)
            continue;
        why = reason("cannot make the folder", part, errno == EEXIST ? ENOTDIR : errno);
        return 0;
    }
    return 1;
}

// A link at `link` (its target `target`) was made by the game, by ./play or by an earlier install
// when it points at the entry of the same name in a game data folder, or in one that is gone. The
// player's own links (their music, say) point elsewhere and stay.
bool link_is_ours(const std::string& link, const std::string& target)
{
    if (name_of(target) != name_of(link))
        return false;
    std::string resolved = target[0] == '/' ? target : parent_of(link) + "/" + target;
    struct stat st {};
    if (stat(resolved.c_str(), &st) != 0)
        return true;
    return holds_game_data(parent_of(resolved)) == 1;
}

// Points `link` at `target`: made beside it under a name no one uses and renamed over it, so the
// entry is never missing and nothing else in the folder is touched.
int make_link(const std::string& link, const std::string& target, std::string& why)
{
    std::string stem = parent_of(link) + "/." + name_of(link) + ".link-" + std::to_string(getpid()) + "-";
    for (int n = 0; n < 100; n++) {
        std::string temp = stem + std::to_string(n);
        if (symlink(target.c_str(), temp.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (rename(temp.c_str(), link.c_str()) == 0)
            return 1;
        int err = errno;
        unlink(temp.c_str());
        errno = err;
        break;
    }
    why = reason("cannot make the link", link, errno);
    return 0;
}

std::string program_folder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "";
    buffer[n] = '\0';
    return parent_of(buffer);
}

}  // namespace

int holds_game_data(const std::string& dir)
{
    return is_file(dir + "/Images/Title.bmp") && is_dir(dir + "/font") ? 1 : 0;
}

std::string user_data_folder_from(const char* xdgDataHome, const char* home, const std::string& name)
{
    // A relative XDG_DATA_HOME is invalid and is to be ignored.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/" + name;
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/share/" + name;
    return "";
}

std::string player_folder_from(const char* xdgDataHome, const char* home)
{
    return user_data_folder_from(xdgDataHome, home, "cliffhop");
}

std::string player_folder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    return player_folder_from(std::getenv("XDG_DATA_HOME"), home);
}

std::string installed_data_folder()
{
    // Beside the program first: an install under any prefix, or one unpacked somewhere else, then
    // finds its own data rather than another version's; a program in its build tree finds the
    // data that build made (game/, beside it).
    std::string program = program_folder();
    for (const std::string& candidate :
         {program.empty() ? std::string() : program + "/" + CLIFFHOP_DATA_FROM_PROGRAM,
          program.empty() ? std::string() : program + "/game", std::string(CLIFFHOP_DATA_DIR)}) {
        if (!candidate.empty() && holds_game_data(candidate))
            return real_path(candidate);
    }
    return "";
}

int prepare_player_folder(const std::string& playerDir, const std::string& dataDir, std::string& why, DataLinks links)
{
    if (!make_folders(playerDir, why))
        return 0;
    for (const char* entry : DATA_ENTRIES) {
        std::string target = dataDir + "/" + entry;
        std::string link = playerDir + "/" + entry;
        struct stat st {};
        if (stat(target.c_str(), &st) != 0)
            continue;
        if (lstat(link.c_str(), &st) != 0) {
            if (!make_link(link, target, why))
                return 0;
            continue;
        }
        // A file or folder the player put there (their own musicdir.cfg, say) is theirs and stays.
        if (!S_ISLNK(st.st_mode))
            continue;
        // A link that leads to data is kept as it is when asked; one that leads nowhere is no use to anyone.
        struct stat led {};
        if (links == DataLinks::Keep && stat(link.c_str(), &led) == 0)
            continue;
        char buffer[PATH_MAX];
        ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0)
            continue;
        std::string current(buffer, static_cast<size_t>(n));
        if (current != target && link_is_ours(link, current) && !make_link(link, target, why))
            return 0;
    }
    return 1;
}

int enter_game_folder(const std::string& dataOption, std::string& why, DataLinks links)
{
    std::string data;
    if (!dataOption.empty()) {
        data = real_path(dataOption);
        if (data.empty() && errno == ENAMETOOLONG) {
            why = "cannot use " + dataOption + " as the game data: its path is longer than the system takes";
            return 0;
        }
        if (data.empty() || !holds_game_data(data)) {
            why = "no game data in " + dataOption + " (it needs Images/Title.bmp and font/)";
            return 0;
        }
    } else {
        // Started in a data folder of its own (the build's, a test's): the game runs there as it
        // always has. A folder it cannot write to is only data: settings would be lost there.
        if (holds_game_data(".") && access(".", W_OK) == 0)
            return 1;
        data = installed_data_folder();
        if (data.empty()) {
            why = std::string("no game data here, beside the program or in ") + BUILT_IN_DATA_FOLDER +
                  "; name the folder with --data DIR";
            return 0;
        }
    }
    std::string player = player_folder();
    if (player.empty()) {
        why = "no folder for your settings: set HOME or XDG_DATA_HOME";
        return 0;
    }
    // Data named with --data is the player's own choice: the links follow it.
    if (!prepare_player_folder(player, data, why, dataOption.empty() ? links : DataLinks::Repoint))
        return 0;
    if (chdir(player.c_str()) != 0) {
        why = reason("cannot enter", player, errno);
        return 0;
    }
    return 1;
}

std::string game_folder_name()
{
    std::string here = real_path(".");
    return here.empty() ? std::string(".") : here;
}

std::string absolute_path(const std::string& path, std::string& why)
{
    if (path.empty() || path[0] == '/')
        return path;
    // A name that cannot be made whole must not be tried as it stands: once the program has moved
    // to its own folder, it would name a file of the player's there instead.
    char cwd[PATH_MAX];
    struct stat st {};
    if (getcwd(cwd, sizeof cwd) == nullptr || ::stat(".", &st) != 0) {
        const int err = errno;
        if (err == ERANGE || err == ENAMETOOLONG)
            why = "the folder it is named from is too deep: its path is longer than the system takes";
        else if (err == ENOENT)
            why = "the folder it is named from is gone";
        else
            why = std::string("the folder it is named from cannot be named: ") + std::strerror(err);
        return "";
    }
    const std::string whole = std::string(cwd) + "/" + path;
    if (whole.size() >= PATH_MAX) {
        why = "its path from the top is longer than the system takes";
        return "";
    }
    return whole;
}
