// The lock on the game's folder: one game at a time keeps its settings, replays and tables there.
#pragma once
#include <string>

extern const char* const FOLDER_LOCK_NAME;   // "cliffhop.lock", in the working folder

// Takes the lock on the working folder, without waiting. 1: this process holds it (it may have
// held it already); 0: another process holds it; -1: there is no lock to take (the folder cannot
// be written, so nothing in it can be changed either).
int take_folder_lock();
// Whether this process holds the lock on the folder it works in now.
bool folder_lock_held();
// Lets another process take the folder.
void release_folder_lock();
