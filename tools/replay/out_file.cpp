// Where the replay tool writes its pictures and videos: a new file beside OUT, renamed over it only when whole.
#include "out_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string output_refusal(const std::string& out)
{
    struct stat st {};
    if (stat(out.c_str(), &st) != 0)
        return "";
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    if ((st.st_mode & 0222) == 0 || access(out.c_str(), W_OK) != 0)
        return "it is read-only";
    return "";
}

bool make_temp_beside(const std::string& out, std::string& temp, std::string& error)
{
    const size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : out.substr(0, slash));
    const std::string base = slash == std::string::npos ? out : out.substr(slash + 1);
    const std::string pattern = dir + "/." + base + ".part-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the finished file gets what any new file would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temp = name.data();
    return true;
}

bool finish_output(const std::string& temp, const std::string& out, std::string& error)
{
    // Asked again at the last moment: what took OUT's name while the file was made is kept too.
    error = output_refusal(out);
    if (error.empty() && std::rename(temp.c_str(), out.c_str()) != 0)
        error = std::strerror(errno);
    if (error.empty())
        return true;
    std::remove(temp.c_str());
    return false;
}
