// The replay tool's world table commands against the real server on 127.0.0.1: submit and fetch, a
// server that refuses connections and one that never answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <algorithm>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game_rules.h"
#include "server_fixture.h"

namespace {

// The outcome of one run of the tool. Status holds the exit code, or 128 plus the signal number
// when a signal ended the run, so the one-minute kill shows as 137.
struct ToolRun {
    int status = -1;
    std::string output;   // standard output and standard error together
    double seconds = 0;
};

// Runs cliffhop-replay in `folder`; a run past a minute is killed (and fails whatever checks it).
ToolRun run_tool(const std::string& folder, std::vector<std::string> args)
{
    // Output goes to a file in the folder rather than a pipe, so the parent can poll for the exit
    // without draining a pipe that might fill.
    ToolRun run;
    const std::string file = folder + "/.tool-output";
    // Prepends the binary's path as argv[0]. The args vector is this function's own copy, so the
    // char pointers taken from it below stay valid through execv.
    args.insert(args.begin(), CLIFFHOP_BUILD_DIR "/cliffhop-replay");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    // In the child, both standard output and standard error go to the same file. The child changes
    // into the folder so that relative file names in the arguments resolve there. Exit code 126
    // means chdir failed and 127 means execv failed.
    if (pid == 0) {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // Polls waitpid with WNOHANG for up to 60 s. On timeout the child is killed and reaped, so no
    // zombie is left and the status is filled in.
    if (!wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The output is read before the file is removed, so nothing is left in the folder between
    // runs.
    run.output = read_file(file);
    std::remove(file.c_str());
    return run;
}

// An ASSERT in a void helper returns only from the helper. The caller's test carries on but is
// already marked failed.
void write_bytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
}

// Skips only "." and "..", so dotfiles and leftovers such as names ending in .part are listed.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// lstat does not follow links, so a dangling symbolic link still counts as present.
bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A socket on 127.0.0.1 that listens and never accepts: a connection is made (the system takes
// it) and nothing ever answers. With `listening` false, the port is closed again: it refuses.
struct DeadServer {
    // The port stays 0 when bind or getsockname fails, which the tests catch with ASSERT_GT.
    int fd = -1;
    int port = 0;
    explicit DeadServer(bool listening)
    {
        // The address is zero-initialised, so sin_port is 0 and the system picks a free loopback
        // port; getsockname then reads back which one it picked.
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        // A listening socket lets the kernel complete handshakes into the backlog even though
        // accept is never called. The client connects and then waits for an answer that never
        // comes.
        if (listening) {
            listen(fd, 8);
        } else {
            // Closing the socket frees the port, so a later connect to it is refused.
            close(fd);
            fd = -1;
        }
    }
    ~DeadServer()
    {
        if (fd >= 0)
            close(fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// Each test gets its own fresh database, its own server process and its own temporary folder. The
// tool runs inside that folder.
class WorldClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = fresh_database(SQLITE);
        ASSERT_FALSE(database.empty());
        std::string why;
        ASSERT_TRUE(start_server(server, {"--database", database, "--workers", "2", "--submit-limit", "0",
                                          "--request-limit", "0"},
                                 why))
            << why;
        url = "http://127.0.0.1:" + std::to_string(server.port);
        char pattern[] = "/tmp/cliffhop-world-client-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // When the server does not stop cleanly, its log is printed with the failure. The folder
        // path is single-quoted for the shell.
        EXPECT_TRUE(stop_server(server)) << read_file(server.log);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // Returns the name so that a call can sit directly in a tool argument list.
    std::string put(const std::string& name, const std::string& bytes)
    {
        write_bytes(folder + "/" + name, bytes);
        return name;
    }

    ServerProcess server;
    std::string database;
    std::string url;
    std::string folder;
};

TEST_F(WorldClient, SubmitWaitsForTheVerdictAndPrintsTheRank)
{
    const std::string good = sample_bytes(0);
    const std::string id = game_id(good);
    put("good", good);
    // Without --wait the tool waits for the verdict. The first verified game on a fresh database
    // must have rank 1.
    const ToolRun first = run_tool(folder, {"submit", "good", "--server", url});
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("/good: " + id + " verified: rank 1 of "), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("score "), std::string::npos) << first.output;

    // Sent again it is the same game, known at once; without waiting it says what the server says.
    const ToolRun again = run_tool(folder, {"submit", "good", "--server", url, "--wait", "0"});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("/good: " + id + " verified: rank 1 of "), std::string::npos) << again.output;

    const ToolRun pending = run_tool(folder, {"submit", put("other", sample_bytes(1)), "--server", url, "--wait", "0"});
    EXPECT_EQ(pending.status, 0) << pending.output;
    // With --wait 0, a game the server has not judged yet prints exactly one line, the file's path
    // with the folder in front, ending in "pending". The exit code is still 0.
    EXPECT_EQ(pending.output, folder + "/other: " + game_id(sample_bytes(1)) + " pending\n");
}

TEST_F(WorldClient, SubmitShowsTheServersReasonForARefusal)
{
    const std::string good = sample_bytes(2);
    RecordedReplay r;
    ASSERT_TRUE(replay_recorded_from_bytes(reinterpret_cast<const uint8_t*>(good.data()), good.size(), r));
    struct Case {
        const char* file;
        std::string bytes;
        int status;
        const char* says;
    };
    // heavier raises the 32-bit little-endian value at byte 44 by one from the header's
    // shipGravityY. The file still parses but no longer plays back, so the server rejects it. The
    // other two cases are refused for their form. All three end the tool with exit code 1.
    const Case cases[] = {
        {"heavier", with_le32_at(good, 44, static_cast<uint32_t>(r.header.shipGravityY + 1)), 1, "rejected: "},
        {"notes.txt", "these are no replay", 1, "refused: too short for a Cliffhop replay"},
        {"cut", good.substr(0, good.size() - 10), 1, "refused: the replay is truncated"},
    };
    for (const Case& c : cases) {
        put(c.file, c.bytes);
        const ToolRun run = run_tool(folder, {"submit", c.file, "--server", url});
        EXPECT_EQ(run.status, c.status) << c.file << ": " << run.output;
        EXPECT_NE(run.output.find(std::string(c.file) + ": "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.file << ": " << run.output;
    }
    // The changed physics are named as the server names them.
    const ToolRun heavier = run_tool(folder, {"submit", "heavier", "--server", url, "--wait", "0"});
    EXPECT_NE(heavier.output.find("physics"), std::string::npos) << heavier.output;

    // One line a file, and one refusal makes the whole run fail.
    put("good", good);
    // Two files give two output lines. A single refusal among them is enough to make the exit code
    // 1.
    const ToolRun both = run_tool(folder, {"submit", "good", "notes.txt", "--server", url});
    EXPECT_EQ(both.status, 1) << both.output;
    EXPECT_EQ(std::count(both.output.begin(), both.output.end(), '\n'), 2) << both.output;
}

TEST_F(WorldClient, FetchWritesTheVerifiedFileAndNothingElse)
{
    const std::string good = sample_bytes(3);
    const std::string id = game_id(good);
    put("good", good);
    ASSERT_EQ(run_tool(folder, {"submit", "good", "--server", url}).status, 0);

    // A given OUT name is written with the exact bytes that were submitted.
    const ToolRun named = run_tool(folder, {"fetch", id, "--server", url, "copy.replay"});
    EXPECT_EQ(named.status, 0) << named.output;
    EXPECT_EQ(read_file(folder + "/copy.replay"), good);
    // Without OUT: a name made from the id, here; an id in capitals is the same game.
    std::string upper = id;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Without OUT, the file is named from the first 12 characters of the lower-case id plus
    // .cliffhop-replay. An upper-case id is accepted as the same game.
    const ToolRun plain = run_tool(folder, {"fetch", upper, "--server", url});
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(read_file(folder + "/" + id.substr(0, 12) + ".cliffhop-replay"), good);

    // A well-formed 64-character id that the server does not hold gives HTTP 404 and exit code 2,
    // and no file is written.
    const std::string unknown(64, 'a');
    const ToolRun missing = run_tool(folder, {"fetch", unknown, "--server", url, "missing.replay"});
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("HTTP 404"), std::string::npos) << missing.output;
    EXPECT_FALSE(exists(folder + "/missing.replay"));

    // A path, a 63-character id, a 65-character id and an id with a trailing slash are each
    // refused by the tool with "is no game id". No OUT file is created.
    for (const std::string& bad : {std::string("../../etc/passwd"), id.substr(1), id + "0", id.substr(1) + "/"}) {
        const ToolRun run = run_tool(folder, {"fetch", bad, "--server", url, "bad.replay"});
        EXPECT_EQ(run.status, 2) << bad << ": " << run.output;
        EXPECT_NE(run.output.find("is no game id"), std::string::npos) << bad << ": " << run.output;
        EXPECT_FALSE(exists(folder + "/bad.replay")) << bad;
    }
    EXPECT_EQ(read_file(server.log).find("/api/games/" + unknown.substr(1)), std::string::npos);

    // A read-only OUT is kept as it is, and nothing is left beside it.
    put("kept", "the player's own");
    ASSERT_EQ(chmod((folder + "/kept").c_str(), 0444), 0);
    const ToolRun kept = run_tool(folder, {"fetch", id, "--server", url, "kept"});
    EXPECT_EQ(kept.status, 2) << kept.output;
    EXPECT_NE(kept.output.find("read-only"), std::string::npos) << kept.output;
    EXPECT_EQ(read_file(folder + "/kept"), "the player's own");
    for (const std::string& name : names_in(folder))
        EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
}

TEST_F(WorldClient, AServerThatRefusesOrNeverAnswersEndsTheCommandWithAMessage)
{
    put("good", sample_bytes(4));
    const DeadServer refusing(false);
    const DeadServer silent(true);
    ASSERT_GT(refusing.port, 0);
    ASSERT_GT(silent.port, 0);
    struct Case {
        std::string url;
        const char* says;
    };
    // The refusing port must fail at once. The silent port must fail only when the 2 s timeout
    // given by --timeout runs out. Both submit and fetch exit with code 2, and fetch leaves no OUT
    // file.
    for (const Case& c : {Case{refusing.url(), "no answer: "}, Case{silent.url(), "no answer: nothing came within 2.0 s"}}) {
        const ToolRun sent = run_tool(folder, {"submit", "good", "--server", c.url, "--timeout", "2"});
        EXPECT_EQ(sent.status, 2) << c.url << ": " << sent.output;
        EXPECT_NE(sent.output.find(std::string("good: not sent: ") + c.says), std::string::npos) << sent.output;
        const ToolRun fetched =
            run_tool(folder, {"fetch", std::string(64, 'b'), "--server", c.url, "--timeout", "2", "out.replay"});
        EXPECT_EQ(fetched.status, 2) << c.url << ": " << fetched.output;
        EXPECT_NE(fetched.output.find(c.says), std::string::npos) << fetched.output;
        EXPECT_FALSE(exists(folder + "/out.replay"));
        // Ended by its own limit, not by the test's minute.
        EXPECT_LT(sent.seconds, 30) << c.url;
        EXPECT_LT(fetched.seconds, 30) << c.url;
    }
    // An address the tool does not take is refused before anything is sent.
    for (const char* bad : {"ftp://127.0.0.1/", "127.0.0.1:8080", "http://", "file:///etc/passwd",
                                  "http://127.0.0.1:1/?x=1"}) {
        const ToolRun run = run_tool(folder, {"submit", "good", "--server", bad});
        EXPECT_EQ(run.status, 2) << bad << ": " << run.output;
        EXPECT_NE(run.output.find("--server: "), std::string::npos) << bad << ": " << run.output;
    }
}

}  // namespace
