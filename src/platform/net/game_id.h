// The id of a world-table game: the lowercase hex SHA-256 of its replay file, made and checked.
#pragma once
#include <string>

// The id of a game: the lowercase hex SHA-256 of its file.
std::string game_id(const std::string& bytes);
// An id as a client may write it (any case) made the stored form; "" when it is none.
std::string normal_game_id(const std::string& text);
// True for an id exactly as the table writes it (64 lowercase hex digits): the only kind put in a
// path or a file name.
bool is_game_id(const std::string& text);
