// The browser game's files as the server hands them out: types, the gzip copies, and nothing from
// outside the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server_fixture.h"
#include "static_files.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so a nested path such as web/sub/page.js can be written in one
// call. Binary mode writes the bytes exactly as given, including a leading NUL.
void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ServerFiles, TheGameIsServedWithItsTypesAndGzipCopiesAndNothingOutsideItsFolder)
{
    // mkdtemp replaces the trailing XXXXXX in place, so the name must be a writable array and not
    // a pointer to a literal.
    char top_name[] = "/tmp/cliffhop-web-test-XXXXXX";
    ASSERT_NE(mkdtemp(top_name), nullptr);
    const fs::path top = top_name, web = top / "web";
    write(web / "index.html", "<!doctype html><title>Cliffhop</title>");
    // Passing the length 10 keeps the leading '\0'. Built from the literal alone, the string would
    // stop at that byte and be empty.
    write(web / "cliffhop.wasm", std::string("\0asm-plain", 10));
    write(web / "cliffhop.wasm.gz", "gzipped-wasm");
    write(web / "cliffhop.js", "var Module;");
    write(web / "sub" / "page.js", "// page");
    write(web / ".hidden", "hidden");
    // secret.txt lies beside the web folder, not inside it. The link escape.txt inside web points
    // at it, so the cases can check that neither path tricks nor links reach it.
    write(top / "secret.txt", "SECRET");
    fs::create_symlink(top / "secret.txt", web / "escape.txt");
    const std::string database = fresh_database(SQLITE);
    ServerProcess server;
    std::string why;
    ASSERT_TRUE(start_server(server, {"--database", database, "--workers", "0", "--web", web.string()}, why)) << why;

    struct Case {
        std::string path;
        std::vector<std::string> headers;
        int status;
        std::string type, encoding, body;
    };
    // A 200 case names the Content-Type, the Content-Encoding (empty when none) and the body. The
    // two .wasm cases differ only in their header: gzip;q=0 declines gzip, so the plain file comes
    // back. The .js case accepts gzip but has no .js.gz beside it, so it also comes back plain.
    const Case cases[] = {
        {"/", {}, 200, "text/html; charset=utf-8", "", "<!doctype html><title>Cliffhop</title>"},
        {"/index.html", {}, 200, "text/html; charset=utf-8", "", "<!doctype html><title>Cliffhop</title>"},
        {"/%69ndex.html", {}, 200, "text/html; charset=utf-8", "", "<!doctype html><title>Cliffhop</title>"},
        {"/cliffhop.wasm", {"Accept-Encoding: gzip, deflate, br"}, 200, "application/wasm", "gzip", "gzipped-wasm"},
        {"/cliffhop.wasm", {"Accept-Encoding: gzip;q=0, deflate"}, 200, "application/wasm", "", std::string("\0asm-plain", 10)},
        {"/cliffhop.wasm", {}, 200, "application/wasm", "", std::string("\0asm-plain", 10)},
        {"/cliffhop.js", {"Accept-Encoding: gzip"}, 200, "text/javascript; charset=utf-8", "", "var Module;"},
        {"/sub/page.js", {}, 200, "text/javascript; charset=utf-8", "", "// page"},
        {"/sub", {}, 404, "", "", ""},
        {"/missing.html", {}, 404, "", "", ""},
        {"/../secret.txt", {}, 404, "", "", ""},
        {"/%2e%2e/secret.txt", {}, 404, "", "", ""},
        {"/sub/../../secret.txt", {}, 404, "", "", ""},
        {"/sub/%2E%2E/%2E%2E/secret.txt", {}, 404, "", "", ""},
        {"/..%2fsecret.txt", {}, 404, "", "", ""},
        {"/escape.txt", {}, 404, "", "", ""},
        {"/.hidden", {}, 404, "", "", ""},
        {"//etc/passwd", {}, 404, "", "", ""},
    };
    // Each answer, whatever its status, is checked both for its status and for never carrying the
    // secret file's text.
    for (const Case& c : cases) {
        const HttpAnswer a = http_once(server.port, "GET", c.path, "", c.headers);
        EXPECT_EQ(a.status, c.status) << c.path;
        EXPECT_EQ(a.body.find("SECRET"), std::string::npos) << c.path;
        // For a refusal, only the status and the absence of the secret are checked.
        if (c.status != 200)
            continue;
        // A header that is absent compares as the empty string, so an expected encoding of ""
        // means no Content-Encoding was sent.
        EXPECT_EQ(a.headers.count("content-type") ? a.headers.at("content-type") : "", c.type) << c.path;
        EXPECT_EQ(a.headers.count("content-encoding") ? a.headers.at("content-encoding") : "", c.encoding) << c.path;
        EXPECT_EQ(a.body, c.body) << c.path;
    }
    // Vary must be sent even when the request had no Accept-Encoding, because the answer would
    // differ if it had one.
    const HttpAnswer plain = http_once(server.port, "GET", "/cliffhop.wasm");
    EXPECT_EQ(plain.headers.count("vary") ? plain.headers.at("vary") : "", "Accept-Encoding");
    // HEAD answers with the status of a GET but with an empty body.
    const HttpAnswer head = http_once(server.port, "HEAD", "/index.html");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    // Any method other than GET or HEAD is refused with 405.
    EXPECT_EQ(http_once(server.port, "POST", "/index.html", "x").status, 405);
    EXPECT_TRUE(stop_server(server));
    fs::remove_all(top);
}

TEST(ServerFiles, TypesAndAcceptEncodingAreReadAsBrowsersMeanThem)
{
    // The type comes from the file's extension. A name with no extension or an unknown one falls
    // back to application/octet-stream.
    EXPECT_EQ(content_type_for("cliffhop.wasm"), "application/wasm");
    EXPECT_EQ(content_type_for("cliffhop.data"), "application/octet-stream");
    EXPECT_EQ(content_type_for("a.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("README"), "application/octet-stream");
    struct Case {
        const char* header;
        bool gzip;
    };
    // Traced cases: a null header or an empty one means no gzip; tokens match without regard to
    // case; q=0 and q=0.0 decline; "*" and x-gzip accept; a list with "gzip;q=0.5" accepts.
    for (const Case& c : {Case{nullptr, false}, Case{"gzip", true}, Case{"GZip", true}, Case{"deflate, gzip;q=0.5", true},
                          Case{"gzip;q=0", false}, Case{"gzip; q=0.0", false}, Case{"br", false}, Case{"*", true},
                          Case{"x-gzip", true}, Case{"", false}})
        EXPECT_EQ(accepts_gzip(c.header), c.gzip) << (c.header != nullptr ? c.header : "(none)");
}

}  // namespace
