// The game's link to the world table: sends games, asks their verdicts, reads the tables and fetches replays, all on a thread of its own.
#include "shell/world_link.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include "core/files.h"
#include "platform/net/game_id.h"

namespace {

using Clock = std::chrono::steady_clock;

// One game handed to the link, known to the game by its ticket. Its stage moves from queued
// through pending to a verdict, and `busy` keeps the thread from taking it twice while it works
// outside the lock.
struct Send {
    int ticket = 0;
    std::string queueFile;   // while it waits to be sent
    // Non-empty only between world_send_game and write_queue; write_queue moves it out, so empty
    // also means the file is written.
    std::string unwritten;   // the game's bytes, until the thread has put them in queueFile
    WorldSendStatus status;
    Clock::time_point nextTry;
    // When the next send or verdict question is due; work_once skips the game until then.
    long retryMs = 0;
    bool busy = false;       // the thread works on it (outside the lock)
};

// One replay fetch, kept in `fetches` under the game's id. While the stage is
// WORLD_REPLAY_FETCHING the thread will fetch it; fetch_replay then replaces the entry with the
// outcome.
struct Fetch {
    WorldReplayStage stage = WORLD_REPLAY_NONE;
    std::string path;
    std::string error;
};

// Everything the game and the thread share, under `mutex`; the thread never holds it on the network.
struct Link {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::thread thread;
    // world_link_stop waits on `ended` until this turns false.
    bool running = false;   // the thread has not yet ended
    bool on = false;
    bool stopAsked = false;
    // Atomic because the HTTP calls read it through HttpLimits while the thread works outside the
    // lock; setting it cuts a transfer short.
    std::atomic<bool> cancel{false};
    std::string server;
    std::string folder;
    WorldLinkLimits limits;
    std::vector<Send> sends;
    int nextTicket = 1;
    // Several requests made before the thread takes this one become a single fetch of every table.
    bool tablesWanted = false;
    WorldTableView tables[TABLE_COUNT];
    std::map<std::string, Fetch> fetches;
};

Link worldLink;

std::string queue_folder() { return worldLink.folder + "/" + WORLD_QUEUE_FOLDER; }
std::string cache_folder() { return worldLink.folder + "/" + WORLD_CACHE_FOLDER; }

// Each call gets the configured time limits and the shared cancel flag, so world_link_stop reaches
// a transfer already under way.
HttpLimits http_limits()
{
    HttpLimits l;
    l.connectMs = worldLink.limits.connectMs;
    l.totalMs = worldLink.limits.totalMs;
    l.cancel = &worldLink.cancel;
    return l;
}

// Names beginning with a dot are skipped, which also drops "." and "..". A folder that cannot be
// opened gives an empty list.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The id in a queued or cached file's name ("" for a name the link did not make).
std::string id_of_name(const std::string& name)
{
    // A name must be longer than the suffix: "x.replay" gives "x", and is_game_id then decides;
    // ".replay" alone gives "".
    const std::string suffix = ".replay";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "";
    const std::string id = name.substr(0, name.size() - suffix.size());
    return is_game_id(id) ? id : "";
}

// The address in world.cfg, "" when it names none (and `problem` when it is wrong).
std::string configured_server(const std::string& folder, std::string& problem)
{
    // An unreadable or missing file, or one over 64 KiB, leaves the link off. Every line is
    // scanned, so a later "server=" line replaces an earlier one.
    std::string text;
    if (read_file_whole(folder + "/" + WORLD_CONFIG_FILE, text, 64 * 1024) != 0)
        return "";
    std::string server;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Only trailing CR, spaces and tabs are cut, so a file with CRLF line ends still gives a
        // clean address; leading blanks stay and make the line not match.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.compare(0, 7, "server=") == 0)
            server = line.substr(7);
    }
    // A bad address is reported through `problem` and turns the link off rather than being used.
    if (!server.empty()) {
        problem = http_url_problem(server);
        if (!problem.empty())
            return "";
    }
    return server;
}

// The pointer is only good while the lock is held and nothing is added, because push_back can move
// the vector's elements.
Send* send_of(int ticket)
{
    for (Send& s : worldLink.sends)
        if (s.ticket == ticket)
            return &s;
    return nullptr;
}

// The game is due at once, with the first retry wait. The returned reference is invalidated by the
// next add.
Send& add_send(const std::string& id, const std::string& file)
{
    Send s;
    s.ticket = worldLink.nextTicket++;
    s.queueFile = file;
    s.status.id = id;
    s.nextTry = Clock::now();
    s.retryMs = worldLink.limits.retryFirstMs;
    worldLink.sends.push_back(s);
    return worldLink.sends.back();
}

// After a failed try the next one waits twice as long, up to the last wait.
void back_off(Send& s, const std::string& note)
{
    // The wait used now is the current retryMs, and only the next one doubles. With a first wait
    // of 1000 ms and a last of 8000 ms, the waits run 1000, 2000, 4000, 8000, 8000.
    s.status.note = note;
    s.nextTry = Clock::now() + std::chrono::milliseconds(s.retryMs);
    s.retryMs = std::min(s.retryMs * 2, worldLink.limits.retryLastMs);
}

std::string call_words(const WorldCall& call)
{
    // Status 0 means no HTTP answer came at all, so the text says so instead of quoting a status.
    return call.status == 0 ? "no answer: " + call.error : call.error + " (HTTP " + std::to_string(call.status) + ")";
}

// A failure of the network or the server's own (5xx, 429) is tried again; any other refusal is final.
bool worth_retrying(const WorldCall& call)
{
    // For example 404 is final and refuses the game, while 503 or a lost connection leaves it
    // queued for another try.
    return call.status == 0 || call.status == 429 || call.status >= 500;
}

// Sends a queued game (the lock is not held). What the server answered, for the game's record.
void send_now(Send copy, Send& result)
{
    // Only `result` is written, never the shared list. A retryable failure leaves the stage queued
    // and sets only the note, which work_once turns into a back-off.
    std::string bytes;
    const int err = read_file_whole(copy.queueFile, bytes, WORLD_REPLAY_BYTES_MAX);
    if (err != 0) {
        result.status.stage = WORLD_SEND_REFUSED;
        result.status.reason = "the queued game cannot be read: " + std::string(std::strerror(err));
        return;
    }
    WorldGame game;
    const WorldCall call = world_send(worldLink.server, bytes, http_limits(), game);
    if (world_call_ok(call)) {
        // Any answered state other than verified or rejected counts as pending, so its verdict is
        // asked for later.
        result.status.stage = game.state == "verified"   ? WORLD_SEND_VERIFIED
                              : game.state == "rejected" ? WORLD_SEND_REJECTED
                                                         : WORLD_SEND_PENDING;
        result.status.reason = game.reason;
        result.status.score = game.score;
        result.status.height = game.height;
        result.status.note.clear();
        return;
    }
    if (worth_retrying(call)) {
        result.status.note = call_words(call);
        return;
    }
    result.status.stage = WORLD_SEND_REFUSED;
    result.status.reason = call.error;
}

// Asks a sent game's verdict, and a verified game's rank (the lock is not held).
void ask_verdict(const Send& copy, Send& result)
{
    WorldGame game;
    WorldCall call = world_game(worldLink.server, copy.status.id, http_limits(), game);
    if (!world_call_ok(call)) {
        result.status.note = call_words(call);
        return;
    }
    result.status.note.clear();
    // A state that is neither rejected nor verified keeps the game pending with its note cleared;
    // work_once then asks again after the short pending wait.
    if (game.state == "rejected") {
        result.status.stage = WORLD_SEND_REJECTED;
        result.status.reason = game.reason;
    } else if (game.state == "verified") {
        int64_t rank = 0;
        bool among_all = false;
        // The rank is asked for only once the game is verified. If that call fails, the stage
        // stays pending and the verdict is asked for again.
        call = world_rank(worldLink.server, game, http_limits(), rank, among_all);
        if (!world_call_ok(call)) {
            result.status.note = call_words(call);
            return;
        }
        result.status.stage = WORLD_SEND_VERIFIED;
        result.status.rank = rank;
        result.status.score = game.score;
        result.status.height = game.height;
    }
}

// The cache within its size: the oldest files go first, never the one just written.
void trim_cache(const std::string& keep)
{
    struct Cached {
        std::string path;
        time_t when;
        off_t size;
    };
    std::vector<Cached> files;
    size_t total = 0;
    for (const std::string& name : names_in(cache_folder())) {
        struct stat st {};
        const std::string path = cache_folder() + "/" + name;
        // Files the link did not name, and anything that is not a regular file, such as links, are
        // neither counted nor removed.
        if (id_of_name(name).empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back({path, st.st_mtime, st.st_size});
        total += static_cast<size_t>(st.st_size);
    }
    std::sort(files.begin(), files.end(), [](const Cached& a, const Cached& b) { return a.when < b.when; });
    for (const Cached& f : files) {
        if (total <= worldLink.limits.cacheBytes)
            break;
        // A file that cannot be removed still counts toward the total. Because `keep` is skipped
        // too, the cache may stay over its size.
        if (f.path == keep || std::remove(f.path.c_str()) != 0)
            continue;
        total -= static_cast<size_t>(f.size);
    }
}

void fetch_replay(const std::string& id)
{
    Fetch done;
    std::string bytes;
    // The network call runs without the lock. Only the finished outcome is stored, replacing the
    // FETCHING entry so work_once does not pick it again.
    const WorldCall call = world_replay(worldLink.server, id, http_limits(), bytes);
    if (!world_call_ok(call)) {
        done.stage = WORLD_REPLAY_FAILED;
        done.error = call_words(call);
    } else {
        const std::string path = cache_folder() + "/" + id + ".replay";
        mkdir(cache_folder().c_str(), 0777);
        const int err = write_file_safely(path, bytes.data(), bytes.size());
        if (err != 0) {
            done.stage = WORLD_REPLAY_FAILED;
            done.error = save_problem_words(err);
        } else {
            trim_cache(path);
            done.stage = WORLD_REPLAY_READY;
            done.path = path;
        }
    }
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    worldLink.fetches[id] = done;
}

void fetch_tables()
{
    for (int t = 0; t < TABLE_COUNT; t++) {
        const GameModeInfo* mode = game_mode_info(table_mode(t));
        std::string skill = SKILL_NAMES[table_skill(t)];
        // Setting bit 0x20 lowercases ASCII letters, so a skill name such as "EASY" is sent as
        // "easy".
        std::transform(skill.begin(), skill.end(), skill.begin(), [](char c) { return static_cast<char>(c | 0x20); });
        WorldTableView view;
        const WorldCall call =
            world_table(worldLink.server, mode->id, skill, false, WORLD_TABLE_ROWS, 0, http_limits(), view.entries);
        view.fetched = world_call_ok(call);
        if (!view.fetched)
            view.error = call_words(call);
        std::lock_guard<std::mutex> lock(worldLink.mutex);
        // A failed fetch keeps the rows shown before and only records why it failed.
        if (view.fetched)
            worldLink.tables[t] = view;
        else
            worldLink.tables[t].error = view.error;
        // The check between tables lets a stop end the work without fetching the remaining tables.
        if (worldLink.stopAsked)
            return;
    }
}

// Puts the games handed over by the game into the queue folder, outside the lock: a synced write
// takes longer than a frame.
bool write_queue(std::unique_lock<std::mutex>& lock)
{
    for (Send& s : worldLink.sends) {
        if (s.unwritten.empty() || s.busy)
            continue;
        // `busy` and the emptied `unwritten` keep the entry from being written twice while the
        // lock is released.
        s.busy = true;
        const int ticket = s.ticket;
        const std::string file = s.queueFile;
        const std::string bytes = std::move(s.unwritten);
        // A moved-from string is left in an unspecified state; clearing it makes "written"
        // certain.
        s.unwritten.clear();
        lock.unlock();
        mkdir(queue_folder().c_str(), 0777);
        const int err = write_file_safely(file, bytes.data(), bytes.size());
        lock.lock();
        // The list may have changed while unlocked, so the entry is found again by ticket instead
        // of through `s`.
        Send* now_s = send_of(ticket);
        if (now_s == nullptr)
            return true;
        now_s->busy = false;
        if (err != 0) {
            now_s->status.stage = WORLD_SEND_REFUSED;
            now_s->status.reason = "the game cannot be queued: " + save_problem_words(err);
            now_s->queueFile.clear();
        }
        // At most one file is written per call; the caller comes back for the next.
        return true;
    }
    return false;
}

// One piece of work, taken under the lock and done outside it; false when there is none now, with
// the time the next one is due.
bool work_once(std::unique_lock<std::mutex>& lock, Clock::time_point& due)
{
    // Work goes in this order: queue writes, then sends and verdict questions, then tables, then
    // replay fetches. With nothing due, the thread sleeps at most a second, or until the earliest
    // retry time.
    if (write_queue(lock))
        return true;
    const Clock::time_point now = Clock::now();
    due = now + std::chrono::seconds(1);
    for (Send& s : worldLink.sends) {
        const bool waiting = s.status.stage == WORLD_SEND_QUEUED || s.status.stage == WORLD_SEND_PENDING;
        if (!waiting || s.busy)
            continue;
        if (s.nextTry > now) {
            due = std::min(due, s.nextTry);
            continue;
        }
        s.busy = true;
        const int ticket = s.ticket;
        // Copies are taken because `s` must not be touched outside the lock.
        Send copy = s;
        Send result = s;
        lock.unlock();
        if (copy.status.stage == WORLD_SEND_QUEUED)
            send_now(copy, result);
        else
            ask_verdict(copy, result);
        lock.lock();
        Send* now_s = send_of(ticket);
        if (now_s == nullptr)
            return true;
        // A game counts as answered when a send moved it out of the queued stage, whether
        // verified, rejected, pending or refused.
        const bool answered = copy.status.stage == WORLD_SEND_QUEUED && result.status.stage != WORLD_SEND_QUEUED;
        // Answered: the file is never sent again.
        if (answered) {
            std::remove(copy.queueFile.c_str());
            result.queueFile.clear();
        }
        result.busy = false;
        // A note means the call failed and the game backs off. A pending game without a note is
        // asked again soon: with a first wait of 2000 ms, after 501 ms.
        if (!result.status.note.empty())
            back_off(result, result.status.note);
        else if (result.status.stage == WORLD_SEND_PENDING)
            result.nextTry = Clock::now() + std::chrono::milliseconds(worldLink.limits.retryFirstMs / 4 + 1);
        // A call without a failure brings the back-off back to its first wait.
        if (result.status.note.empty())
            result.retryMs = worldLink.limits.retryFirstMs;
        *now_s = result;
        return true;
    }
    if (worldLink.tablesWanted) {
        worldLink.tablesWanted = false;
        lock.unlock();
        fetch_tables();
        lock.lock();
        return true;
    }
    for (auto& f : worldLink.fetches) {
        if (f.second.stage == WORLD_REPLAY_FETCHING) {
            const std::string id = f.first;
            lock.unlock();
            fetch_replay(id);
            lock.lock();
            return true;
        }
    }
    return false;
}

void run_link()
{
    // The lock is held throughout, except where a piece of work releases it for the disk or the
    // network.
    std::unique_lock<std::mutex> lock(worldLink.mutex);
    while (!worldLink.stopAsked) {
        Clock::time_point due;
        if (!work_once(lock, due))
            worldLink.wake.wait_until(lock, due);
    }
    // A game handed over just before the end still reaches the queue, for the next run.
    while (write_queue(lock)) {
    }
    // Set under the lock before waking world_link_stop, which waits for exactly this.
    worldLink.running = false;
    worldLink.ended.notify_all();
}

}  // namespace

void world_link_start(const std::string& folder, const WorldLinkLimits& limits)
{
    // A link already running is stopped first, so the shared state below is reset with no thread
    // using it.
    world_link_stop();
    std::string problem;
    const std::string server = configured_server(folder, problem);
    if (!problem.empty())
        std::printf("%s: %s; the world table stays off.\n", WORLD_CONFIG_FILE, problem.c_str());
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    worldLink.on = !server.empty();
    worldLink.server = server;
    worldLink.folder = folder;
    worldLink.limits = limits;
    worldLink.sends.clear();
    worldLink.fetches.clear();
    for (WorldTableView& t : worldLink.tables)
        t = WorldTableView{};
    worldLink.tablesWanted = false;
    worldLink.stopAsked = false;
    worldLink.cancel = false;
    if (!worldLink.on)
        return;
    // Games left by an earlier run go first, once each.
    std::vector<std::string> names = names_in(queue_folder());
    // Sorted, so the games left from earlier runs are sent in a fixed order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string id = id_of_name(name);
        if (!id.empty())
            add_send(id, queue_folder() + "/" + name);
    }
    worldLink.running = true;
    worldLink.thread = std::thread(run_link);
}

void world_link_stop()
{
    // With no thread there is nothing to stop, so `on` is left as it is.
    std::unique_lock<std::mutex> lock(worldLink.mutex);
    if (!worldLink.thread.joinable())
        return;
    worldLink.stopAsked = true;
    worldLink.cancel = true;
    worldLink.wake.notify_all();
    // A transfer under way ends within a second of being cancelled; the game never waits on more.
    const bool ended = worldLink.ended.wait_for(lock, std::chrono::seconds(3), [] { return !worldLink.running; });
    // The thread is joined or detached without the lock held. A thread still busy after three
    // seconds is detached instead of holding up the game.
    lock.unlock();
    if (ended)
        worldLink.thread.join();
    else
        worldLink.thread.detach();
    lock.lock();
    worldLink.on = false;
}

bool world_link_on()
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    return worldLink.on;
}

std::string world_link_server()
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    return worldLink.server;
}

// Returns 0 with `why` on failure. Tickets start at 1, so 0 is never a valid ticket.
int world_send_game(const std::string& replay, std::string& why)
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    if (!worldLink.on) {
        why = "the world table is off";
        return 0;
    }
    if (replay.size() > WORLD_REPLAY_BYTES_MAX) {
        why = "the game is longer than the world table takes";
        return 0;
    }
    // A game with an id already in the list gets its existing ticket, so it is not queued twice.
    const std::string id = game_id(replay);
    for (const Send& s : worldLink.sends)
        if (s.status.id == id)
            return s.ticket;
    size_t queued = 0;
    for (const Send& s : worldLink.sends)
        queued += s.status.stage == WORLD_SEND_QUEUED ? 1 : 0;
    // Only games still in the queued stage count toward the limit; pending ones do not.
    if (queued >= worldLink.limits.queueGames) {
        why = "too many games wait to be sent";
        return 0;
    }
    // The thread writes the file: the game hands it over and goes on.
    Send& s = add_send(id, queue_folder() + "/" + id + ".replay");
    s.unwritten = replay;
    const int ticket = s.ticket;
    worldLink.wake.notify_all();
    return ticket;
}

// False for a ticket the link does not know, for example one from before world_link_start reset
// the list.
bool world_send_status(int ticket, WorldSendStatus& status)
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    const Send* s = send_of(ticket);
    if (s == nullptr)
        return false;
    status = s->status;
    return true;
}

void world_request_tables()
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    if (!worldLink.on)
        return;
    worldLink.tablesWanted = true;
    worldLink.wake.notify_all();
}

WorldTableView world_table_view(int table)
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    // A table number out of range gives an empty view rather than reading past the array.
    if (table < 0 || table >= TABLE_COUNT)
        return WorldTableView{};
    return worldLink.tables[table];
}

void world_request_replay(const std::string& id)
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    if (!worldLink.on || !is_game_id(id))
        return;
    Fetch& f = worldLink.fetches[id];
    // A repeat request while the replay is being fetched is ignored. Once the fetch is ready or
    // failed, a new request clears the old result and fetches again.
    if (f.stage == WORLD_REPLAY_FETCHING)
        return;
    f = Fetch{};
    f.stage = WORLD_REPLAY_FETCHING;
    worldLink.wake.notify_all();
}

WorldReplayStage world_replay_stage(const std::string& id, std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> lock(worldLink.mutex);
    const auto it = worldLink.fetches.find(id);
    // An id never requested gives WORLD_REPLAY_NONE and leaves `path` and `error` as they were.
    if (it == worldLink.fetches.end())
        return WORLD_REPLAY_NONE;
    path = it->second.path;
    error = it->second.error;
    return it->second.stage;
}
