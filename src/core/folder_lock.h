// The lock on the game's folder: one game at a time keeps its settings, replays and tables there.
#pragma once
#include <string>

extern const char* const FOLDER_LOCK_NAME;   // "cliffhop.lock", in the working folder

// What take_folder_lock found.
constexpr int FOLDER_LOCK_HELD = 1;       // this process holds it (it may have held it already)
constexpr int FOLDER_LOCK_TAKEN = 0;      // another process holds it
constexpr int FOLDER_LOCK_NONE = -1;      // the folder cannot be written: nothing in it can change
constexpr int FOLDER_LOCK_BROKEN = -2;    // the folder can be written, but no lock can be made in it

// Takes the lock on the working folder, without waiting. A lock file that cannot be used (a link,
// a socket, one the player cannot open) is made again; when even that fails, why says so.
int take_folder_lock(std::string* why = nullptr);
// Whether this process holds the lock on the folder it works in now.
bool folder_lock_held();
// Lets another process take the folder.
void release_folder_lock();
