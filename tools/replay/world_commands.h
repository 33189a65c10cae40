// cliffhop-replay's world table commands: send games to a server and fetch its games' replays.
#pragma once
#include <string>
#include <vector>

// How long one request may take, and how long submit waits for its verdicts (0: it does not).
struct WorldOptions {
    std::string server;      // --server URL
    long timeoutSeconds = 20;   // --timeout S
    long waitSeconds = 120;     // --wait S
};

// `submit FILE... --server URL`: one line per file. Exit 0 when every file was taken (and, when
// waiting, verified), 1 when the server refused or rejected one, 2 when a file cannot be read, the
// server cannot be reached or gave no verdict in time.
int command_submit(const std::vector<std::string>& files, const WorldOptions& options);
// `fetch ID --server URL [OUT]`: the replay, checked, written to OUT (already made whole) the way the
// tool writes its other files. Exit 0 when written, 2 otherwise.
int command_fetch(const std::string& id, const std::string& out_path, const WorldOptions& options);
// Where fetch writes when no OUT is given: the first 12 digits of the id, in the working folder.
std::string fetch_default_name(const std::string& id);
