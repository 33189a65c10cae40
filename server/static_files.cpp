// The browser game's files, served from its folder.
#include "static_files.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row of the table that maps the end of a file's name to the Content-Type it is sent with.
struct TypeOfEnding {
    const char* ending;
    const char* type;
};

// Browsers compile WebAssembly as it streams in only when it comes as application/wasm.
const TypeOfEnding TYPES[] = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
    {".css", "text/css; charset=utf-8"}, {".json", "application/json"},
    {".data", "application/octet-stream"}, {".png", "image/png"}, {".gif", "image/gif"},
    {".svg", "image/svg+xml"}, {".ico", "image/x-icon"}, {".webm", "video/webm"},
    {".mp4", "video/mp4"}, {".txt", "text/plain; charset=utf-8"}, {".webmanifest", "application/manifest+json"},
    {".cliffhop-replay", "application/x-cliffhop-replay"},
};

bool ends_with(const std::string& text, const char* ending)
{
    const size_t n = std::strlen(ending);
    // The size test comes first, so an ending longer than the name never gives compare a start
    // before the name's beginning.
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

// Only plain names: no "..", ".", empty parts or backslashes, and no name starting with a dot.
bool plain_relative_path(const std::string& path)
{
    if (path.find('\\') != std::string::npos)
        return false;
    size_t at = 0;
    // Taking `at == size` as one more part means a trailing or doubled slash yields an empty part
    // and fails: "a//b" and "a/" are refused, while "img/x.png" passes as "img" and "x.png".
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(at, slash - at);
        if (part.empty() || part[0] == '.')
            return false;
        at = slash + 1;
    }
    return true;
}

// The file opened when it is a regular file whose real path lies inside the folder.
int open_inside(const std::string& folder, const std::string& relative, off_t& size)
{
    char resolved[PATH_MAX];
    const std::string path = folder + "/" + relative;
    if (realpath(path.c_str(), resolved) == nullptr)
        return -1;
    const std::string real = resolved;
    // The path must start with the folder and have a '/' right after it, so "/srv/web2/x" does not
    // pass for folder "/srv/web", and the folder itself is refused.
    if (real.compare(0, folder.size(), folder) != 0 || real.size() <= folder.size() || real[folder.size()] != '/')
        return -1;
    const int fd = open(resolved, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The checks run on the open descriptor, so the file that is checked is the one that is sent;
    // folders and devices give -1.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

bool is_folder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // "/a" and a name with no slash both give "/", so the result is never empty.
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string content_type_for(const std::string& name)
{
    // The first matching ending in table order wins; a name that matches none is sent as
    // octet-stream.
    for (const TypeOfEnding& t : TYPES)
        if (ends_with(name, t.ending))
            return t.type;
    return "application/octet-stream";
}

bool accepts_gzip(const char* header)
{
    if (header == nullptr)
        return false;
    const std::string text = header;
    size_t at = 0;
    // The first item naming gzip, x-gzip or * decides: "br, gzip;q=0" gives false, "deflate, GZIP"
    // gives true, and "gzip;q=0.5" gives true. Items that are empty or name other codings are
    // passed over.
    while (at < text.size()) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        std::string item = text.substr(at, comma - at);
        at = comma + 1;
        std::string coding = item.substr(0, item.find(';'));
        coding.erase(0, coding.find_first_not_of(" \t"));
        coding.erase(coding.find_last_not_of(" \t") + 1);
        for (char& ch : coding)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (coding != "gzip" && coding != "x-gzip" && coding != "*")
            continue;
        const size_t q = item.find("q=");
        if (q != std::string::npos && std::strtod(item.c_str() + q + 2, nullptr) <= 0.0)
            return false;
        return true;
    }
    return false;
}

StaticFile open_static_file(const std::string& folder, const std::string& urlPath, const char* acceptEncoding)
{
    StaticFile f;
    if (urlPath.empty() || urlPath[0] != '/') {
        f.status = 400;
        return f;
    }
    std::string path = urlPath.substr(1);
    // "/" becomes "index.html" and "/docs/" becomes "docs/index.html"; "/docs", when it is a
    // folder, gets its index added below, after the name check.
    if (path.empty() || path.back() == '/')
        path += "index.html";
    if (!plain_relative_path(path)) {
        f.status = 404;
        return f;
    }
    if (is_folder(folder + "/" + path))
        path += "/index.html";
    f.contentType = content_type_for(path);
    off_t size = 0;
    // The .gz copy is looked for even when the client refuses it, so hasGzip can tell the caller
    // that the answer varies.
    const int gz = open_inside(folder, path + ".gz", size);
    f.hasGzip = gz >= 0;
    if (gz >= 0 && accepts_gzip(acceptEncoding)) {
        f.fd = gz;
        f.size = size;
        f.gzip = true;
        f.status = 200;
        return f;
    }
    if (gz >= 0)
        close(gz);
    f.fd = open_inside(folder, path, f.size);
    f.status = f.fd >= 0 ? 200 : 404;
    return f;
}

std::string found_web_folder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept free for the zero written below.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "";
    buffer[n] = '\0';
    const std::string program = parent_of(buffer);
    // Installed: the page beside the game data; in a build tree (build/cliffhop-server): build-web/
    // beside the build folder, where scripts/web.sh makes it.
    for (const std::string& candidate :
         {program + "/../share/games/cliffhop/web", parent_of(program) + "/build-web", program + "/build-web"}) {
        char resolved[PATH_MAX];
        struct stat st {};
        // The first candidate that has an index.html is returned in resolved form, as
        // open_static_file's prefix check needs.
        if (stat((candidate + "/index.html").c_str(), &st) == 0 && realpath(candidate.c_str(), resolved) != nullptr)
            return resolved;
    }
    return "";
}
