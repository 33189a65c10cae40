// The browser game's files, served from its folder: the right type for each, the gzip copy beside a
// file to a client that takes it, and nothing outside the folder.
#pragma once
#include <string>
#include <sys/types.h>

struct StaticFile {
    int status = 404;            // 200, or 404 (no such file), 400 (a path no file has)
    int fd = -1;                 // open on the file to send (the caller sends and closes it)
    off_t size = 0;
    std::string contentType;
    bool gzip = false;           // the file is the .gz copy: sent with Content-Encoding: gzip
    bool hasGzip = false;        // a .gz copy exists, so the answer varies with Accept-Encoding
};

// The file for a request's path (its %XX already decoded, as the HTTP library hands it over) in the
// folder (absolute, resolved); `acceptEncoding` is the request's header (null when it has none).
StaticFile open_static_file(const std::string& folder, const std::string& urlPath, const char* acceptEncoding);
// The type of a file from its name.
std::string content_type_for(const std::string& name);
// Whether an Accept-Encoding header takes gzip (a q of 0 refuses it).
bool accepts_gzip(const char* acceptEncoding);
// The browser build's folder this program finds: installed beside it, or build-web/ beside its build
// folder; "" when there is none.
std::string found_web_folder();
