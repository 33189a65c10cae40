// The command line of cliffhop-server: its commands, options and help.
#include "options.h"

#include <thread>

#include "shell/paths.h"

// main prints this to standard error after a parse error and to standard output for --help.
const char* const SERVER_USAGE =
    "usage: cliffhop-server [OPTIONS]            serve the world table\n"
    "       cliffhop-server reverify [OPTIONS]   play every verified game again with this build\n"
    "\n"
    "The world table of Cliffhop: games are sent as replay files, played to their end by worker\n"
    "processes with the game's own code, and ranked by what the server saw them play to.\n"
    "\n"
    "  --listen HOST:PORT    where to answer HTTP (default 127.0.0.1:8080; [::1]:8080 for IPv6,\n"
    "                        port 0 for any free one)\n"
    "  --database FILE       the SQLite file of the table (default\n"
    "                        $XDG_DATA_HOME/cliffhop-server/world.sqlite)\n"
    "  --database postgresql://USER@HOST/DB\n"
    "                        a PostgreSQL database instead: several servers can share its table\n"
    "                        and its queue of games to play\n"
    "  --web DIR             the browser game to serve at / (default: the installed one, or\n"
    "                        build-web/ beside the build folder); FILE.gz beside a file is sent\n"
    "                        to browsers that take gzip\n"
    "  --data DIR            the game data the workers play with (default: found as the game\n"
    "                        finds it)\n"
    "  --workers N           worker processes that play games (default: one a processor; 0: this\n"
    "                        server plays none, others on the same database do)\n"
    "  --timeout SECONDS     the time a worker may take for one game, of the processor and of the\n"
    "                        clock (default 60); a game that takes longer twice is rejected\n"
    "  --submit-limit N      games one client may send a minute (default 60; 0: no limit)\n"
    "  --request-limit N     requests one client may make a minute (default 1200; 0: no limit)\n"
    "  --trust-proxy ADDR    take the client's address from X-Forwarded-For on connections from\n"
    "                        ADDR (a reverse proxy's address; may be given again for more)\n"
    "  --help                this text\n"
    "  --version             the version\n"
    "\n"
    "reverify takes --database, --data, --workers and --timeout. It reports each verified game\n"
    "whose result this build does not reproduce, marks it in the table (\"recheck\" in the API) and\n"
    "exits 1 when there is any; 0 when every game plays as stored; 2 on an error.\n"
    "\n"
    "API (JSON): POST /api/games (a replay file as the body), GET /api/games/ID,\n"
    "GET /api/games/ID/replay, GET /api/tables/MODE/SKILL?limit=&offset=&all=1, GET /api/dump.\n"
    "No address or other personal data is stored; rate limits are kept in memory.\n";

namespace {

// Accepts only 1 to 9 decimal digits, so std::stoi can never overflow an int (at most 999999999).
// Signs, spaces and empty text are refused. The range check is inclusive; for example, "0256" is
// 256 and passes for --workers, while "257" fails. On false, out is left untouched.
bool whole_number(const std::string& text, int low, int high, int& out)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(text);
    if (n < low || n > high)
        return false;
    out = n;
    return true;
}

}  // namespace

// An optional first word, "reverify" or "worker", picks the command, and such a word anywhere else
// is an unknown option. Parsing stops at the first error, so o.error holds only that one. Later
// values replace earlier ones, except --trust-proxy, whose values are all kept. --help and
// --version only set flags and parsing goes on, so "--help --bogus" still returns an error, which
// main reports before the help.
ServerOptions parse_server_options(const std::vector<std::string>& args)
{
    ServerOptions o;
    size_t i = 0;
    if (!args.empty() && (args[0] == "reverify" || args[0] == "worker")) {
        o.command = args[0];
        i = 1;
    }
    for (; i < args.size() && o.error.empty(); i++) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        // --name=value is --name value.
        std::string name = a, value;
        bool has_value = false;
        const size_t eq = a.find('=');
        // Only arguments starting with "--" are split, and at the first "=". For example,
        // "--listen=[::1]:8080" gives name "--listen" and value "[::1]:8080", while "-h=1" stays
        // whole and is refused.
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        }
        // --seconds is accepted as another name for --timeout, although the usage text does not
        // list it.
        const bool takes_value = name == "--listen" || name == "--database" || name == "--web" || name == "--data" ||
                                 name == "--workers" || name == "--timeout" || name == "--seconds" ||
                                 name == "--submit-limit" || name == "--request-limit" || name == "--trust-proxy";
        if (!takes_value) {
            o.error = "unknown option or command: " + a;
            break;
        }
        if (!has_value) {
            // The next argument is taken whatever it looks like. For example, "--data --workers"
            // makes "--workers" the data folder.
            if (i + 1 >= args.size()) {
                o.error = name + " needs a value";
                break;
            }
            value = args[++i];
        }
        if (name == "--listen")
            o.listen = value;
        else if (name == "--database")
            o.database = value;
        else if (name == "--web")
            o.web = value;
        else if (name == "--data")
            o.data = value;
        else if (name == "--trust-proxy")
            o.trustedProxies.push_back(value);
        else if (name == "--workers") {
            // This is set even when the value is refused; the error then ends parsing anyway.
            o.workersGiven = true;
            if (!whole_number(value, 0, 256, o.workers))
                o.error = "--workers takes a number from 0 to 256";
        } else if (name == "--timeout" || name == "--seconds") {
            if (!whole_number(value, 1, 3600, o.seconds))
                o.error = "--timeout takes a number of seconds from 1 to 3600";
        } else if (name == "--submit-limit") {
            if (!whole_number(value, 0, 1000000, o.submitLimit))
                o.error = "--submit-limit takes a number of games a minute (0: no limit)";
        } else if (!whole_number(value, 0, 1000000, o.requestLimit)) {
            o.error = "--request-limit takes a number of requests a minute (0: no limit)";
        }
    }
    // An explicit --workers 0 is kept. Otherwise one worker is used per hardware thread, and 1
    // when hardware_concurrency reports 0 because it cannot tell.
    if (!o.workersGiven) {
        const unsigned n = std::thread::hardware_concurrency();
        o.workers = n == 0 ? 1 : static_cast<int>(n);
    }
    return o;
}

// Appends "/world.sqlite" to the folder that user_data_folder_from gives, and stays empty when
// that folder is empty.
std::string default_database_path(const char* xdgDataHome, const char* home)
{
    const std::string folder = user_data_folder_from(xdgDataHome, home, "cliffhop-server");
    return folder.empty() ? "" : folder + "/world.sqlite";
}
