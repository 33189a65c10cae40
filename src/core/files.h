// Opening the game's files safely: only regular files are read, and files the game writes are made afresh and kept.
#pragma once
#include <cstdio>
#include <string>

// Opens an existing regular file for reading ("rb"), or for reading and writing ("r+b") without
// following a link. A FIFO, device, directory or anything else is refused at once, never waited
// on: nullptr, as for a missing file.
std::FILE* open_regular_file(const std::string& path, const char* mode = "rb");
// Creates path as a new, empty file for writing and reading ("w+b"). Whatever had that name
// (a stale file, a link planted to some other file) is removed first and never written through.
std::FILE* create_fresh_file(const std::string& path);
// Flushes, syncs to disk and closes; false when any of it failed, or when an earlier write on the
// stream did (the stream is closed either way). errno then says why.
bool close_synced(std::FILE* f);
// Syncs the folder that holds path, so that a rename or a new name in it survives a power cut.
bool sync_folder_of(const std::string& path);

// The one way the game replaces a file of its own: the bytes go to a new file beside it, which is
// synced and renamed over it, and the folder is synced. A crash, a full disk or a read-only folder
// never leaves a half-written file: the old one stays until the new one is whole. Returns 0 on
// success, else the errno of what failed (the old file is then untouched).
int write_file_safely(const std::string& path, const void* bytes, size_t size);
// Reads the whole of a regular file into text, at most `limit` bytes. 0 on success; ENOENT for a
// missing one, EFBIG when it is longer than the limit (text is then empty), else the errno.
int read_file_whole(const std::string& path, std::string& text, size_t limit);

// What the player is told about a failed save, in their words: "disk full", "read-only folder" ...
std::string save_problem_words(int err);
// The last save that failed, in the player's words; empty while every save since the last
// clear_save_problem went through. The game-over screen shows it.
extern std::string saveProblem;
// Notes a failed save of `what` (a file name) and says so on standard error.
void report_save_problem(const std::string& what, int err);
void clear_save_problem();
