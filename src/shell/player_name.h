// The name a player who never typed one gets: their login name, in the keyboard's letters.
#pragma once
#include <string>

struct GameRecord;

// The login name as the name-entry keyboard could type it: upper-cased, only the keyboard's letters
// and its hyphen, at most 8. "PLAYER" when the login has none of them; empty only for an empty login.
std::string keyboard_name_for_login(const std::string& login);
// The account's name (the platform's account_name): from the user database, else $USER, else empty.
std::string login_name();
// A blank name in the record takes the login name; a name the player chose is never touched.
void default_blank_player_name(GameRecord& record);
