// What the replay tool's commands share: reading a replay file and running the game code headless.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "replay/replay.h"

// Results go here; the game's own chatter on standard output is sent to /dev/null.
extern FILE* out;
// --data DIR: the game data folder to use instead of the one the game would find.
extern std::string dataFolderOption;

constexpr int EXIT_MATCH = 0;
constexpr int EXIT_MISMATCH = 1;
constexpr int EXIT_UNREADABLE = 2;

// Header and input of a replay file; false (with a message) when it cannot be read.
bool read_recorded(const std::string& path, RecordedReplay& r);
// The name as seen from the folder the tool was started in, before the game moves elsewhere, in
// path; false (with a message, path left as it was) when it cannot be named from there in full.
bool in_start_folder(const std::string& name, std::string& path);
// A file named from the folder the tool was started in is that one; a name that is not there is
// looked for in the player's folder, where the game keeps its replays. False (with a message) as
// in_start_folder.
bool resolve_file(const std::string& name, std::string& path);
// The game code prints progress lines on standard output: keep them out of the tool's own.
void silence_game_output();
// The game's start-up with the dummy drivers, in the game data folder (--data or the one found);
// false (with a message) when it cannot start.
bool start_game_code();
void stop_game_code();

// `bench FILE... [--passes N]`, in bench.cpp: the files found, the passes checked.
int command_bench(const std::vector<std::string>& files, int passes);
// bench's own --help.
extern const char* const BENCH_HELP;
// `bench-watch FILE... [--budget MiB]`, in watch_bench.cpp: seeking, rewinding and the ghost, timed and
// checked; a budget below 0 keeps the game's own.
int command_bench_watch(const std::vector<std::string>& files, long budget_mib);
