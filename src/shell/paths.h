// Where the game runs: its read-only data, and the player's own folder it works in.
#pragma once
#include <string>

// 1 when dir holds game data the game can start from (Images/Title.bmp and a font/ folder).
int holds_game_data(const std::string& dir);

// The folder `name` of the user's data from the values of XDG_DATA_HOME and HOME (either may be
// null): $XDG_DATA_HOME/name when that is an absolute path, else $HOME/.local/share/name. Empty when
// neither gives a folder.
std::string user_data_folder_from(const char* xdgDataHome, const char* home, const std::string& name);
// The player's folder from the values of XDG_DATA_HOME and HOME (either may be null):
// $XDG_DATA_HOME/cliffhop when that is an absolute path, else $HOME/.local/share/cliffhop.
// Empty when neither gives a folder.
std::string player_folder_from(const char* xdgDataHome, const char* home);
// The same from this process's environment, with the password database standing in for HOME.
std::string player_folder();

// The installed game data: the folder the install layout puts beside the program, else the
// build's own (game/ beside a program in its build tree), else the one built in. Empty when none
// holds game data.
std::string installed_data_folder();
// The data folder built into the program, for messages.
extern const char* const BUILT_IN_DATA_FOLDER;

// What becomes of the data links already in the player's folder: the game points them at the data
// it runs on; a tool reading the player's games leaves them as they are (it reads the data they
// point at) and only adds the ones missing or mends those that lead nowhere.
enum class DataLinks { Repoint, Keep };

// Makes the player's folder (and its missing parents) and links each entry of the data folder
// into it, never replacing anything the player put there. 1 on success, else 0 and why.
int prepare_player_folder(const std::string& playerDir, const std::string& dataDir, std::string& why,
                          DataLinks links = DataLinks::Repoint);

// The path as seen from the current folder, made absolute (an absolute one as it is). Empty, with
// why, when the current folder cannot be named in full (it is gone, or its path is longer than the
// system opens): the name is then refused rather than looked for anywhere else.
std::string absolute_path(const std::string& path, std::string& why);

// Decides where the game runs and makes that its working folder: the folder it was started in
// when that holds game data and can be written; otherwise the player's folder, linked to the data
// named by dataOption (when not empty) or to the installed data. 1 on success, else 0 and why.
// A tool passes DataLinks::Keep: without --data it never re-points the player's links.
int enter_game_folder(const std::string& dataOption, std::string& why, DataLinks links = DataLinks::Repoint);

// The folder the game works in, for messages.
std::string game_folder_name();
