// Opening the game's files safely: only regular files are read, and files the game writes are made afresh.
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
// Flushes, syncs to disk and closes; false when any of it failed (the stream is closed either way).
bool close_synced(std::FILE* f);
