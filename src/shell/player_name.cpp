// The name a player who never typed one gets: their login name, in the keyboard's letters.
#include "shell/player_name.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/world.h"
#include "menu/name_entry.h"
#include "platform/platform.h"

namespace {

constexpr size_t NAME_MAX_LETTERS = 8;
constexpr int LAST_TYPED_CELL = 26;   // A..Z and the hyphen; the blank would only pad the name
const char* const FALLBACK_NAME = "PLAYER";

bool on_keyboard(char c)
{
    for (int i = 0; i <= LAST_TYPED_CELL; i++)
        if (name_keys[i].character == static_cast<unsigned char>(c))
            return true;
    return false;
}

}  // namespace

std::string keyboard_name_for_login(const std::string& login)
{
    if (login.empty())
        return "";
    std::string name;
    for (char c : login) {
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (on_keyboard(upper) && name.size() < NAME_MAX_LETTERS)
            name += upper;
    }
    // High-score entries must never be blank while we know who is playing.
    return name.empty() ? FALLBACK_NAME : name;
}

std::string login_name()
{
    return account_name();
}

void default_blank_player_name(GameRecord& record)
{
    if (record.playerName[0] != '\0')
        return;
    std::string name = keyboard_name_for_login(login_name());
    std::memset(record.playerName, 0, sizeof record.playerName);
    std::memcpy(record.playerName, name.data(), std::min(name.size(), NAME_MAX_LETTERS));
}
