// The real programs and their surroundings: a closed output, a second game on the same folder, no display, the replay tool's command line.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/folder_lock.h"
#include "core/game_record.h"
#include "replay/replay_link.h"
#include "shell/settings.h"
#include "tool_options.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The folder the two programs are run from, fixed when the tests are built; SetUp refuses to go on
// unless both cliffhop and cliffhop-replay are there and not empty.
const std::string BUILD = CLIFFHOP_BUILD_DIR;

// What start hands back to the parent: the child's process id and the paths of the files its
// output lands in, read once wait_end has seen the child finish.
struct Started {
    pid_t pid = -1;
    std::string out;   // the file standard output goes to ("" when it goes to out_fd)
    std::string err;
};

// Starts a program of the build in dir with the dummy drivers (unless env says otherwise) and its
// HOME in the test's own folder. Standard output goes to out_fd when it is given, else to a file.
// then, when given, runs in the child in dir before the program starts (to move it on from there).
Started start(const std::string& dir, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}, int out_fd = -1,
              const std::function<bool()>& then = {})
{
    Started s;
    static int serial = 0;
    // Each call takes the next serial, so the output files of several runs in one test never
    // overwrite each other; they sit beside dir, not in it, which is how TearDown finds them by
    // the prefix dir + ".run".
    const std::string stem = dir + ".run" + std::to_string(serial++);
    s.out = out_fd < 0 ? stem + ".out" : "";
    s.err = stem + ".err";
    // The parent returns at once with the child's id; everything below, up to the matching brace,
    // runs only in the child.
    s.pid = fork();
    if (s.pid == 0) {
        // Both files are opened before the chdir below, so their paths resolve from the test's
        // current folder, not from dir.
        int out = out_fd >= 0 ? out_fd : ::open(s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // then runs after the move into dir, so it can go on from there (down the deep folder, or
        // removing the folder it stands in); if either step fails the child ends with 126, told
        // apart from 127, which means execv did not start the program.
        if (chdir(dir.c_str()) != 0 || (then && !then()))
            _exit(126);
        // The dummy drivers are set before env is applied, so a case can name another driver; an
        // empty value in env unsets the name, as the DISPLAY case below relies on.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The HOME folder is the one SetUp makes beside the work folder; XDG_DATA_HOME is removed
        // so the test's own environment does not reach the program.
        setenv("HOME", (dir + ".home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        for (const auto& [name, value] : env) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // execv does not search PATH, so args[0] must be a full path, as every caller builds from
        // BUILD; the strings stay alive because args outlives the call.
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv returned, that is when it failed; _exit ends the child without
        // running the test process's exit handlers or flushing its buffers a second time.
        _exit(127);
    }
    return s;
}

// One program's end as wait_end saw it: exited is true for a normal exit, status then holds the
// exit code, otherwise the signal number.
struct Ended {
    bool exited = false;
    int status = -1;   // the exit status, or the signal that ended it
    bool hung = false;
};

// Waits for the program to end by itself (a generous bound catches a hang; nothing is timed).
Ended wait_end(pid_t pid, int seconds = 60)
{
    Ended e;
    int w = 0;
    // Polls every 20 ms without blocking; past the bound the child is killed and reaped, and only
    // hung is set, so exited stays false.
    const auto limit = Clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &w, WNOHANG) != pid) {
        if (Clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &w, 0);
            e.hung = true;
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    e.exited = WIFEXITED(w);
    // For example exit(1) gives exited true and status 1, while a SIGTERM the program does not
    // handle gives exited false and status 15.
    e.status = e.exited ? WEXITSTATUS(w) : WTERMSIG(w);
    return e;
}

// Waits until a condition holds (or the bound passes); false when it never did.
template <typename F>
bool wait_for(F holds, int seconds = 60)
{
    // holds is checked before the first sleep, so a condition that is already true returns at
    // once.
    const auto limit = Clock::now() + std::chrono::seconds(seconds);
    while (!holds()) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool says(const std::string& file, const std::string& text)
{
    // The whole file is read and searched, so text may be anywhere in it.
    return read_file(file).find(text) != std::string::npos;
}

// A complete high-score entry left by an insert cut short: the next start under the folder's lock
// finishes it into place 1 of Classic Easy.
void leave_an_insert_cut_short()
{
    // The entry is written whole under the name an insert uses while it is in progress, so only a
    // later start that finishes inserts moves it into the table.
    fs::create_directories("HiScore");
    write_replay_file("HiScore/new.tmp", GAME_MODE_CLASSIC, {{10, 0x01}}, true);
}

// A folder below the current one whose path is longer than the system opens: made, entered and
// removed a step at a time, as a shell's cd goes there.
const std::string DEEP_STEP(200, 'd');
// One step more than fits in PATH_MAX: with a PATH_MAX of 4096 that is 21 steps, 4200 characters
// of names before any slashes.
constexpr int DEEP_STEPS = PATH_MAX / 200 + 1;

// Each chdir takes one 200-character step relative to the last, so no single call needs the full
// path; on the first step that fails it returns false, left partway down.
bool enter_deep_folder()
{
    for (int i = 0; i < DEEP_STEPS; i++)
        if (chdir(DEEP_STEP.c_str()) != 0)
            return false;
    return true;
}

// Makes the folder below the current one, runs fill in it, and comes back.
void make_deep_folder(const std::function<void()>& fill)
{
    // The way back is saved as a full path because the deep folder itself cannot be named; when an
    // ASSERT fails, the function returns early, still down in the folder.
    const std::string back = fs::current_path().string();
    for (int i = 0; i < DEEP_STEPS; i++) {
        ASSERT_EQ(mkdir(DEEP_STEP.c_str(), 0755), 0);
        ASSERT_EQ(chdir(DEEP_STEP.c_str()), 0);
    }
    fill();
    ASSERT_EQ(chdir(back.c_str()), 0);
}

void remove_deep_folder()
{
    // Works from the bottom up: at each level it deletes the plain files, steps up one and removes
    // the step folder it just left, so after the last round only the starting folder remains and
    // the first step is gone; errors are swallowed, leaving whatever could not be removed.
    const std::string back = fs::current_path().string();
    if (!enter_deep_folder())
        return;
    for (int i = 0; i < DEEP_STEPS; i++) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(".", ec))
            if (!e.is_directory(ec))
                fs::remove(e.path(), ec);
        if (chdir("..") != 0)
            break;
        rmdir(DEEP_STEP.c_str());
    }
    if (chdir(back.c_str()) != 0)
        return;
}

// Runs the real programs in a fresh work folder for each test; the tests name files in it by
// relative paths, as the programs started in it see them.
class Programs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(file_size(BUILD + "/cliffhop"), 0) << "the game is not built";
        ASSERT_GT(file_size(BUILD + "/cliffhop-replay"), 0) << "the replay tool is not built";
        work = std::make_unique<TempWorkDir>();
        // The HOME that start gives each program, made empty, so any player's folder under it
        // exists only when a test makes it.
        fs::create_directories(work->path() + ".home");
    }
    void TearDown() override
    {
        // The path is copied before the work folder is dropped, since work is no longer there to
        // ask afterwards.
        const std::string dir = work->path();
        work.reset();
        std::error_code ec;
        fs::remove_all(dir + ".home", ec);
        // rfind from position 0 is a starts-with test: only the .run output files of this test's
        // start calls are removed from the parent folder.
        for (const auto& e : fs::directory_iterator(fs::path(dir).parent_path(), ec))
            if (e.path().string().rfind(dir + ".run", 0) == 0)
                fs::remove(e.path(), ec);
    }
    std::unique_ptr<TempWorkDir> work;
};

TEST_F(Programs, AClosedOutputDoesNotStopTheGame)
{
    // The read end is closed before the game starts, so nothing ever reads what the game writes to
    // standard output.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ::close(fds[0]);   // nobody reads: every line the game prints meets a closed pipe
    // The pipe's write end becomes the game's standard output, so the returned out path is empty
    // and only err is read.
    Started game = start(work->path(), {BUILD + "/cliffhop"}, {}, fds[1]);
    ::close(fds[1]);
    // The lock is taken before the first line is printed; the high-score folder is made late in
    // the start-up, well after the first lines met the closed pipe.
    ASSERT_TRUE(wait_for([] { return fs::exists(FOLDER_LOCK_NAME) && fs::exists("HiScore"); }));
    // Ended by SIGTERM, the game must still exit on its own with status 0 and write its settings,
    // here 100 bytes.
    kill(game.pid, SIGTERM);
    const Ended e = wait_end(game.pid);
    EXPECT_FALSE(e.hung);
    EXPECT_TRUE(e.exited) << "ended by signal " << e.status << "; " << read_file(game.err);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(file_size(SETTINGS_FILE_NAME), 100) << "the settings are written at the end";
}

TEST_F(Programs, ASecondGameOnTheSameFolderIsRefusedAndTouchesNothing)
{
    // An insert the first game finishes in its start-up (into Arcade's table): once it is in place,
    // the start-up is past that point, and what is planted next is left to the game.
    fs::create_directories("HiScore");
    // Waiting for are01 to exist and new.tmp to be gone shows the first game is past its start-up
    // insert, so the files planted next are left to it.
    write_replay_file("HiScore/new.tmp", GAME_MODE_ARCADE, {{10, 0x01}}, true);
    Started first = start(work->path(), {BUILD + "/cliffhop"});
    ASSERT_TRUE(wait_for([] { return fs::exists("HiScore/are01") && !fs::exists("HiScore/new.tmp"); }))
        << read_file(first.err);
    // What the first game is in the middle of: a recording, an insert into a table.
    write_file("replay0.new", "the first game's recording");
    write_replay_file("replay0", GAME_MODE_CLASSIC, {{10, 0x01}}, true);
    leave_an_insert_cut_short();
    // Kept to show later that the refused game and the tool did not move or change the entry.
    const std::string entry = read_file("HiScore/new.tmp");

    // The second game must end with status 1, naming the folder by its canonical path, before it
    // prints "Startup.".
    Started second = start(work->path(), {BUILD + "/cliffhop"});
    const Ended e = wait_end(second.pid, 30);
    EXPECT_TRUE(e.exited && e.status == 1) << read_file(second.err);
    EXPECT_TRUE(says(second.err, "another Cliffhop is running in " + fs::canonical(work->path()).string()))
        << read_file(second.err);
    EXPECT_FALSE(says(second.out, "Startup.")) << "the second game never starts";
    EXPECT_EQ(read_file("replay0.new"), "the first game's recording");

    // The replay tool reads the folder beside the game, and finishes nothing of the game's.
    Started tool = start(work->path(), {BUILD + "/cliffhop-replay", "verify", "replay0"});
    EXPECT_FALSE(wait_end(tool.pid).hung);
    EXPECT_EQ(read_file("HiScore/new.tmp"), entry) << "the tool must leave the game's insert alone";
    EXPECT_FALSE(fs::exists("HiScore/cle01"));

    // Ending the first game frees the folder's lock, which the tool's next start below needs.
    kill(first.pid, SIGTERM);
    const Ended f = wait_end(first.pid);
    EXPECT_TRUE(f.exited && f.status == 0) << read_file(first.err);
    EXPECT_EQ(file_size(SETTINGS_FILE_NAME), 100);

    // With the folder free, the tool's start finishes the insert that was cut short.
    Started again = start(work->path(), {BUILD + "/cliffhop-replay", "verify", "replay0"});
    EXPECT_FALSE(wait_end(again.pid).hung);
    EXPECT_FALSE(fs::exists("HiScore/new.tmp"));
    EXPECT_EQ(read_file("HiScore/cle01"), entry);
}

TEST_F(Programs, AGameThatCannotLockItsFolderSaysWhyAndDoesNotStart)
{
    // A folder under the lock's name leaves nothing the game can lock, so it must stop with status
    // 1 and say why.
    fs::create_directories(FOLDER_LOCK_NAME);
    Started game = start(work->path(), {BUILD + "/cliffhop"});
    const Ended e = wait_end(game.pid, 30);
    EXPECT_TRUE(e.exited && e.status == 1) << read_file(game.err);
    EXPECT_TRUE(says(game.err, "cannot lock " + fs::canonical(work->path()).string() +
                                   " against a second game: cliffhop.lock is a folder"))
        << read_file(game.err);
    EXPECT_FALSE(says(game.out, "Startup.")) << "the game never starts";
}

TEST_F(Programs, WithoutADisplayTheGameSaysWhichAndWhatToTry)
{
    struct Case {
        std::map<std::string, std::string> env;
        const char* said;
        const char* to_try;
    };
    // An empty DISPLAY value makes start unset it, giving the case where no display is named at
    // all.
    const Case cases[] = {
        {{{"SDL_VIDEODRIVER", "no-such-driver"}}, "the video driver \"no-such-driver\" named by SDL_VIDEODRIVER",
         "Try SDL_VIDEODRIVER=x11, or unset it."},
        {{{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":4093"}}, "cannot open the display \":4093\" named by DISPLAY",
         "e.g. DISPLAY=:0"},
        {{{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ""}}, "DISPLAY is not set", "e.g. DISPLAY=:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Started game = start(work->path(), {BUILD + "/cliffhop"}, c.env);
        const Ended e = wait_end(game.pid, 30);
        EXPECT_TRUE(e.exited && e.status == 1);
        const std::string err = read_file(game.err);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find(c.to_try), std::string::npos) << "what to try: " << err;
        EXPECT_TRUE(says(game.out, "SDL_SetVideoMode screen not initialised."));
    }
    // Checked once after all cases: none of the three failed starts may leave a settings file.
    EXPECT_FALSE(fs::exists(SETTINGS_FILE_NAME)) << "a game that never ran saves nothing";
}

TEST_F(Programs, TheReplayToolRefusesAWrongCommandLineWithItsUsage)
{
    write_replay_file("replay0", GAME_MODE_CLASSIC, {{10, 0x01}}, true);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said;   // on standard error
    };
    // Each wrong line ends with status 2; the last line is right and its empty said is found in
    // any output.
    const Case cases[] = {
        {{"--database", "x", "info", "replay0"}, 2, "unknown option \"--database\""},
        {{"bench", "replay0", "--passes", "1x"}, 2, "--passes takes a whole number"},
        {{"info", "replay0", "--scale", "2"}, 2, "--scale belongs to render"},
        {{"info"}, 2, "info takes one replay file"},
        {{"info", "--", "-replay"}, 2, "cannot open"},
        {{"info", "replay0", "--data", "."}, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {BUILD + "/cliffhop-replay"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.said);
        Started tool = start(work->path(), args);
        const Ended e = wait_end(tool.pid);
        EXPECT_TRUE(e.exited && e.status == c.status) << read_file(tool.err);
        const std::string err = read_file(tool.err);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        // The "--" line parses, so its "cannot open" concerns a missing file and no usage is
        // expected with it.
        if (c.status == 2 && std::string(c.said).find("cannot open") == std::string::npos) {
            EXPECT_NE(err.find("usage: cliffhop-replay"), std::string::npos) << err;
        }
    }
}

TEST_F(Programs, TheReplayToolInItsBuildTreeFindsTheBuildsData)
{
    // A folder with no game data, and a player's folder that does not exist yet: the data can
    // only come from beside the program.
    const std::string elsewhere = work->path() + "/elsewhere";
    // The replay sits in a folder with no game data, and HOME has no player's folder, so only the
    // data beside the program can let verify print its result.
    fs::create_directories(elsewhere);
    write_replay_file(elsewhere + "/short", GAME_MODE_CLASSIC, {{3, 0x01}}, true);
    Started tool = start(elsewhere, {BUILD + "/cliffhop-replay", "verify", "short"});
    const Ended e = wait_end(tool.pid);
    EXPECT_FALSE(e.hung);
    EXPECT_FALSE(says(tool.err, "no game data")) << read_file(tool.err);
    EXPECT_TRUE(says(tool.out, "short: ")) << read_file(tool.out) << read_file(tool.err);
}

TEST_F(Programs, ANameFromAFolderThatCannotBeNamedIsRefusedNotLookedForInThePlayersFolder)
{
    // The player's own replay0, which nothing started elsewhere may play or replace.
    const std::string player = work->path() + ".home/.local/share/cliffhop";
    fs::create_directories(player);
    write_replay_file(player + "/replay0", GAME_MODE_ARCADE, {{30, 0x01}}, true);
    const std::string players_replay = read_file(player + "/replay0");
    const std::string elsewhere = work->path() + "/short";
    write_replay_file(elsewhere, GAME_MODE_CLASSIC, {{8, 0x01}}, true);
    // The deep folder gets its own replay0, so the program finds a file of that name where it is
    // started.
    make_deep_folder([] { write_replay_file("replay0", GAME_MODE_CLASSIC, {{3, 0x01}}, true); });
    fs::create_directories("gone");
    const std::string gone = work->path() + "/gone";

    struct Case {
        const char* where;
        std::function<bool()> go_there;
        std::vector<std::string> args;
        const char* said;
    };
    const auto deep = [] { return enter_deep_folder(); };
    // In the child, the program's current folder is entered and then removed, so the program
    // starts in a folder that no longer exists.
    const auto removed = [gone] { return chdir(gone.c_str()) == 0 && rmdir(gone.c_str()) == 0; };
    const char* const too_deep = "replay0: the folder it is named from is too deep";
    const Case cases[] = {
        {"deep", deep, {BUILD + "/cliffhop", "replay0", "--quit-at-end"}, too_deep},
        {"deep", deep, {BUILD + "/cliffhop-replay", "verify", "replay0"}, too_deep},
        {"deep", deep, {BUILD + "/cliffhop-replay", "shot", elsewhere, "--at", "3", "replay0"}, too_deep},
        {"deep", deep, {BUILD + "/cliffhop-replay", "frame", elsewhere, "--at", "3", "replay0"}, too_deep},
        {"gone", removed, {BUILD + "/cliffhop", "replay0", "--quit-at-end"}, "replay0: the folder it is named from is gone"},
        {"gone", removed, {BUILD + "/cliffhop-replay", "frame", elsewhere, "--at", "3", "replay0"},
         "replay0: the folder it is named from is gone"},
        {"gone", removed, {BUILD + "/cliffhop-replay", "verify", "here-only"}, "here-only: the folder it is named from is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ": " + c.args[0] + " " + c.args[1]);
        // Each gone case needs the folder again, since the previous case removed it.
        if (std::string(c.where) == "gone")
            fs::create_directories(gone);
        Started s = start(work->path(), c.args, {}, -1, c.go_there);
        const Ended e = wait_end(s.pid, 30);
        // Every case must end with status 2 and print no "OK" on standard output.
        EXPECT_TRUE(e.exited && e.status == 2) << "status " << e.status << "; " << read_file(s.err);
        EXPECT_TRUE(says(s.err, c.said)) << read_file(s.err);
        EXPECT_FALSE(says(s.out, "OK")) << read_file(s.out);
        EXPECT_EQ(read_file(player + "/replay0"), players_replay) << "the player's replay0 was replaced";
    }
    remove_deep_folder();
}

TEST_F(Programs, TheToolsPicturesAndVideosReplaceOnlyARegularFileAndOnlyWhenWhole)
{
    write_replay_file("short", GAME_MODE_CLASSIC, {{8, 0x01}}, true);
    struct Command {
        const char* name;
        std::vector<std::string> args;   // OUT goes last
        const char* out;
    };
    const Command commands[] = {
        {"shot", {"shot", "short", "--at", "3", "--scale", "4"}, "out.png"},
        {"frame", {"frame", "short", "--at", "3"}, "out.bmp"},
        {"render", {"render", "short", "--scale", "1"}, "out.mkv"},
    };
    struct Kind {
        const char* what;
        std::function<void(const std::string&)> make;
        int status;
        const char* said;
        std::function<bool()> then;   // in the tool's process before it starts
    };
    const Kind kinds[] = {
        {"a link planted at OUT.part", [](const std::string& out) { fs::create_symlink("victim", out + ".part"); }, 0,
         "", {}},
        {"a read-only OUT",
         [](const std::string& out) {
             write_file(out, "old");
             fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         2, "it is read-only", {}},
        {"a pipe as OUT", [](const std::string& out) { ASSERT_EQ(mkfifo(out.c_str(), 0644), 0); }, 2,
         "it is not a regular file", {}},
        {"a device as OUT",
         [](const std::string& out) {
             // Character device 1,3 can only be made with privileges; without them a pipe stands
             // in, which must be refused the same way.
             if (mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);   // no devices made but by root
             }
         },
         2, "it is not a regular file", {}},
        {"a limit on the size of a file", [](const std::string& out) { write_file(out, "old"); }, 2, "cannot write",
         [] {
             // The limit is set in the child and outlives execv, so the tool can write at most
             // 4096 bytes to any file; with SIGXFSZ ignored a longer write fails instead of ending
             // the tool.
             const rlimit limit = {4096, 4096};
             std::signal(SIGXFSZ, SIG_IGN);   // a write past it fails instead of ending the tool
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         }},
    };
    for (const Command& c : commands) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.what);
            // victim is rewritten each round so a write through the link in one round cannot hide
            // behind an earlier one.
            write_file("victim", "mine");
            k.make(c.out);
            struct stat before {};
            // lstat looks at OUT itself, not at what a link points to; only a regular file is
            // read, since opening a pipe to read waits for a writer.
            lstat(c.out, &before);
            const std::string old = S_ISREG(before.st_mode) ? read_file(c.out) : "";
            std::vector<std::string> args = {BUILD + "/cliffhop-replay"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.push_back(c.out);
            Started tool = start(work->path(), args, {}, -1, k.then);
            const Ended e = wait_end(tool.pid);
            EXPECT_TRUE(e.exited && e.status == k.status) << "status " << e.status << "; " << read_file(tool.err);
            EXPECT_TRUE(says(tool.err, k.said)) << read_file(tool.err);
            EXPECT_EQ(read_file("victim"), "mine") << "written through the link";
            struct stat after {};
            ASSERT_EQ(lstat(c.out, &after), 0);
            if (k.status == 0) {
                EXPECT_TRUE(S_ISREG(after.st_mode) && after.st_size > 1000) << "no picture or video made";
            } else {
                // On failure OUT must be the same kind of node with the same device numbers, and a
                // regular file must keep its old bytes.
                EXPECT_EQ(after.st_mode, before.st_mode) << "OUT was replaced";
                EXPECT_EQ(after.st_rdev, before.st_rdev);
                if (S_ISREG(after.st_mode)) {
                    EXPECT_EQ(read_file(c.out), old);
                }
            }
            // Any name containing ".part-" left in the folder after a run fails the round.
            for (const auto& entry : fs::directory_iterator("."))
                EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos)
                    << "left behind: " << entry.path();
            std::error_code ec;
            // OUT and OUT.part are removed so the next kind starts from an empty name.
            fs::remove(c.out, ec);
            fs::remove(std::string(c.out) + ".part", ec);
        }
    }
}

TEST_F(Programs, TheToolTakesAwayTheHighScoreFolderItMadeOnlyWhileNoGameHasTheFolder)
{
    // Arcade, nothing pressed: three lives sat out, thousands of frames for the tool to play.
    write_replay_file("long", GAME_MODE_ARCADE, std::vector<std::pair<uint8_t, uint8_t>>(500, {255, 0}), true);
    Started tool = start(work->path(), {BUILD + "/cliffhop-replay", "verify", "long"});
    // As soon as the tool has made the folder and let the lock go, a game (here the test) takes it.
    bool tool_ended = false;
    // Once HiScore exists, the tool is stopped and waitpid waits until it is reported stopped, so
    // the lock is tried while the tool cannot act; if it cannot be stopped it has ended, which
    // ends the wait with tool_ended set.
    const bool locked = wait_for([&] {
        if (!fs::exists("HiScore"))
            return false;
        int w = 0;
        if (kill(tool.pid, SIGSTOP) != 0 || waitpid(tool.pid, &w, WUNTRACED) != tool.pid || !WIFSTOPPED(w)) {
            tool_ended = true;
            return true;
        }
        // When the lock is still the tool's, the tool is resumed and the next try comes 20 ms
        // later.
        const bool held = take_folder_lock() == FOLDER_LOCK_HELD;
        kill(tool.pid, SIGCONT);
        return held;
    });
    ASSERT_TRUE(locked) << read_file(tool.err);
    ASSERT_FALSE(tool_ended) << "the tool ended before the lock was taken: " << read_file(tool.out);
    const Ended e = wait_end(tool.pid);
    EXPECT_TRUE(e.exited) << read_file(tool.err);
    // The tool ends while the test holds the lock, and HiScore must still be there.
    EXPECT_TRUE(fs::is_directory("HiScore")) << "taken away from under the game that has the folder";
    release_folder_lock();

    // With no game there, the tool leaves the folder as it found it.
    fs::remove("HiScore");
    write_replay_file("short", GAME_MODE_CLASSIC, {{8, 0x01}}, true);
    Started again = start(work->path(), {BUILD + "/cliffhop-replay", "verify", "short"});
    EXPECT_FALSE(wait_end(again.pid).hung);
    EXPECT_FALSE(fs::exists("HiScore"));
}

TEST_F(Programs, TheToolsLinkSaysAtOnceWhyAFileGivesNoLink)
{
    write_replay_file("short", GAME_MODE_CLASSIC, {{8, 0x01}}, true);
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    // REPLAY_LINK_BYTES_MAX zero bytes after a real replay make the file longer than a link may
    // carry by the replay's own length.
    write_file("huge", read_file("short") + std::string(REPLAY_LINK_BYTES_MAX, '\0'));
    write_file("stub", "not a replay");
    struct Case {
        const char* file;
        int status;
        const char* said;   // on standard error, or the start of the link
    };
    const Case cases[] = {
        {"short", 0, "http"},
        {"pipe", 2, "pipe: cannot be read (no such regular file)"},
        {"huge", 2, "huge: too long for a link, which carries at most 4 MiB"},
        {"stub", 2, "stub: no replay the game plays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Started tool = start(work->path(), {BUILD + "/cliffhop-replay", "link", c.file});
        // A 20-second bound also shows the tool does not block on the pipe.
        const Ended e = wait_end(tool.pid, 20);
        EXPECT_FALSE(e.hung);
        EXPECT_TRUE(e.exited && e.status == c.status) << read_file(tool.err);
        // A link goes to standard output and must contain "http"; every refusal goes to standard
        // error.
        EXPECT_TRUE(says(c.status == 0 ? tool.out : tool.err, c.said)) << read_file(tool.out) << read_file(tool.err);
    }
}

// --- the replay tool's command line, read without running anything ---

TEST(ReplayToolOptions, OptionsAnywhereByExactNamesWithCheckedNumbers)
{
    struct Case {
        std::vector<std::string> args;
        // An empty error means the line must parse; passes is 5 wherever the line does not set it.
        const char* error;   // part of the message; "" for none
        std::string command;
        std::vector<std::string> files;
        std::string data;
        int passes;
    };
    const Case cases[] = {
        {{"info", "r"}, "", "info", {"r"}, "", 5},
        {{"--data", "d", "info", "r"}, "", "info", {"r"}, "d", 5},
        {{"info", "r", "--data", "d"}, "", "info", {"r"}, "d", 5},
        {{"verify", "a", "--data=d", "b"}, "", "verify", {"a", "b"}, "d", 5},
        {{"bench", "a", "--passes", "3"}, "", "bench", {"a"}, "", 3},
        {{"--passes=7", "bench", "a"}, "", "bench", {"a"}, "", 7},
        {{"verify", "--", "--data", "-x"}, "", "verify", {"--data", "-x"}, "", 5},
        {{"-", "x"}, "unknown command \"-\"", "", {}, "", 5},
        {{"--database", "d", "info", "r"}, "unknown option \"--database\"", "", {}, "", 5},
        {{"--dat", "d", "info", "r"}, "unknown option \"--dat\"", "", {}, "", 5},
        {{"info", "r", "--data"}, "--data needs a value", "", {}, "", 5},
        {{"info", "r", "--data="}, "--data needs a folder", "", {}, "", 5},
        {{"bench", "a", "--passes", "1x"}, "--passes takes a whole number", "", {}, "", 5},
        {{"bench", "a", "--passes", "0"}, "--passes takes 1 to 1000", "", {}, "", 5},
        {{"bench", "a", "--passes", "-1"}, "--passes takes a whole number, not \"-1\"", "", {}, "", 5},
        {{"verify", "a", "--passes", "2"}, "--passes belongs to bench, not verify", "", {}, "", 5},
        {{"render", "a", "b.mkv", "--passes", "2"}, "--passes belongs to bench", "", {}, "", 5},
        {{"replay", "a"}, "unknown command \"replay\"", "", {}, "", 5},
        {{}, "no command", "", {}, "", 5},
        {{"info"}, "info takes one replay file", "", {}, "", 5},
        {{"info", "a", "b"}, "info takes one replay file", "", {}, "", 5},
        {{"verify"}, "verify needs at least one replay file", "", {}, "", 5},
        {{"bench", "--passes", "2"}, "bench needs at least one replay file", "", {}, "", 5},
        {{"render", "a"}, "render takes a replay file and the video file", "", {}, "", 5},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const ToolOptions o = parse_tool_options(c.args);
        // After an error only the message is checked; the other fields of a refused line are not
        // looked at.
        if (c.error[0] != '\0') {
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
            continue;
        }
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.files, c.files);
        EXPECT_EQ(o.dataDir, c.data);
        EXPECT_EQ(o.passes, c.passes);
    }
}

TEST(ReplayToolOptions, HelpAndVersionStandAlone)
{
    // Both --help and help set help; with a command first, the command is kept and no error is
    // set.
    EXPECT_TRUE(parse_tool_options({"--help"}).help);
    EXPECT_TRUE(parse_tool_options({"help"}).help);
    const ToolOptions bench_help = parse_tool_options({"bench", "--help"});
    EXPECT_TRUE(bench_help.help);
    EXPECT_EQ(bench_help.command, "bench");
    EXPECT_EQ(bench_help.error, "");
    EXPECT_TRUE(parse_tool_options({"--version"}).version);
    // help does not excuse an unknown option: --bogus still gives an error.
    EXPECT_NE(parse_tool_options({"--help", "--bogus"}).error, "") << "a wrong option is wrong even with --help";
}

}  // namespace
