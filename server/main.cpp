// cliffhop-server: the world table of Cliffhop, where every game is played to its end before it is ranked.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include "http_server.h"
#include "log.h"
#include "options.h"
#include "reverify.h"
#include "shell/command_line.h"
#include "static_files.h"
#include "store.h"
#include "verifier.h"
#include "worker.h"

namespace {

// Gives --database when it was set, otherwise the default path built from XDG_DATA_HOME and a home
// folder. An empty result, when default_database_path finds neither, makes main stop with exit 2.
std::string database_of(const ServerOptions& o)
{
    if (!o.database.empty())
        return o.database;
    const char* home = std::getenv("HOME");
    // A HOME that is unset or not an absolute path is passed over. The home folder of the real
    // user's password entry is used instead, or null when there is no entry.
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    return default_database_path(std::getenv("XDG_DATA_HOME"), home);
}

// Many clients at once need many descriptors: as many as this process may have.
void raise_file_limit()
{
    rlimit files{};
    // Only the soft limit is raised, up to the hard limit. If getrlimit or setrlimit fails, the
    // limit stays as it was and serving goes on.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// Blocks the ending signals, prepares the database, resolves the web folder, links pool, verifiers
// and HTTP server, and then sleeps in sigwait. Returns 2 when any setup step fails and 0 after
// stopping on a signal.
int serve(const ServerOptions& o, const std::string& database)
{
    // The signals that end the server are taken by this thread alone, after every other has been
    // started with them blocked.
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, sig);
    // This must come before verifiers_start and http_start, because threads created afterwards
    // inherit this mask. The three signals then stay pending for the sigwait below rather than
    // landing on another thread.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    raise_file_limit();

    std::string why;
    // The database is opened and prepared once here and closed at the end of this block. From then
    // on the pool opens its own connections.
    remove_abandoned_worker_folders();
    {
        std::unique_ptr<Db> db = db_open(database, why);
        if (db == nullptr || !store_prepare(*db, why)) {
            log_line("cannot use the database %s: %s", db_shown_target(database).c_str(), why.c_str());
            return 2;
        }
    }
    // Without --web, the found folder is used as it is, and an empty one means no game is served.
    // A given --web is made absolute with realpath, and a missing folder ends the server with 2.
    std::string web = o.web.empty() ? found_web_folder() : o.web;
    if (!o.web.empty()) {
        char resolved[PATH_MAX];
        if (realpath(o.web.c_str(), resolved) == nullptr) {
            log_line("no folder %s to serve (--web)", o.web.c_str());
            return 2;
        }
        web = resolved;
    }

    DbPool pool;
    pool.target = database;
    // The pool may hold the number of workers plus 16 connections; for example, 4 workers give 20.
    pool.most = static_cast<size_t>(o.workers) + 16;
    Verifiers verifiers;
    verifiers.pool = &pool;
    verifiers.build = server_build();
    verifiers.data = o.data;
    verifiers.limits.seconds = o.seconds;
    HttpServer http;
    http.api.pool = &pool;
    http.api.verifiers = &verifiers;
    http.webFolder = web;
    http.trustedProxies.insert(o.trustedProxies.begin(), o.trustedProxies.end());
    http.requests.perMinute = o.requestLimit;
    http.submissions.perMinute = o.submitLimit;

    verifiers_start(verifiers, o.workers);
    // Verifiers are already running here, so a failed http_start stops them before returning 2.
    if (!http_start(http, o.listen, why)) {
        log_line("%s", why.c_str());
        verifiers_stop(verifiers);
        return 2;
    }
    // The host is everything before the last colon, so "[::1]:8080" keeps its brackets. http.port
    // is the port actually bound, even when 0 was asked for.
    const std::string host = o.listen.substr(0, o.listen.rfind(':'));
    log_line("%s: listening on http://%s:%d/, table in %s, %d worker%s, %s", verifiers.build.c_str(), host.c_str(),
             http.port, db_shown_target(database).c_str(), o.workers, o.workers == 1 ? "" : "s",
             web.empty() ? "no browser game (see --web)" : ("the browser game from " + web).c_str());

    int sig = 0;
    // This blocks until SIGTERM, SIGINT or SIGHUP arrives. HTTP stops first, and then the
    // verifiers it was handing games to.
    sigwait(&ending, &sig);
    log_line("stopping (signal %d)", sig);
    http_stop(http);
    verifiers_stop(verifiers);
    log_line("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const ServerOptions o = parse_server_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!o.error.empty()) {
        std::fprintf(stderr, "cliffhop-server: %s\n%s", o.error.c_str(), SERVER_USAGE);
        return 2;
    }
    if (o.help) {
        std::fputs(SERVER_USAGE, stdout);
        return 0;
    }
    if (o.version) {
        std::printf("cliffhop-server %s\n", PROGRAM_VERSION);
        return 0;
    }
    // The worker command returns before SIGPIPE is ignored and before any database path is looked
    // up.
    if (o.command == "worker")
        return worker_main(o.data, o.seconds);
    // A worker that dies leaves a closed pipe: writing to it must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string database = database_of(o);
    if (database.empty()) {
        std::fprintf(stderr, "cliffhop-server: no folder for the table: set HOME or XDG_DATA_HOME, or give --database\n");
        return 2;
    }
    WorkerLimits limits;
    limits.seconds = o.seconds;
    if (o.command == "reverify") {
        // Abandoned worker folders are removed before reverifying, as serve does before it starts.
        remove_abandoned_worker_folders();
        return reverify_main(database, o.data, o.workers, limits);
    }
    return serve(o, database);
}
