// What the world table takes: which bodies are replays, which replays can be ranked, and the
// verdict on a game played to its end.
#include "game_rules.h"

#include "core/game_record.h"

std::string replay_body_problem(const std::string& body, ReplayHeader& header)
{
    if (body.empty())
        return "the body is empty: send a Cliffhop replay file";
    if (!replay_header_from_bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size(), header))
        return "too short for a Cliffhop replay (its header alone is 52 bytes)";
    if (header.format != 1 || !replay_header_playable(header))
        return "not a Cliffhop replay (its header names no game mode and skill of the game)";
    // The game writes its input in whole blocks; anything else was cut short or added to.
    const size_t input = body.size() - REPLAY_HEADER_BYTES;
    if (input == 0)
        return "the replay holds no input";
    if (input % REPLAY_BLOCK_BYTES != 0)
        return "the replay is truncated: after its 52-byte header a replay holds whole blocks of 1000 bytes";
    return "";
}

std::string header_rank_problem(const ReplayHeader& h)
{
    GameRecord standard{};
    game_record_defaults(standard);
    if (h.particleGravityX != standard.particleGravityX || h.particleGravityY != standard.particleGravityY ||
        h.shipGravityX != standard.shipGravityX || h.shipGravityY != standard.shipGravityY ||
        h.spareSetting != standard.spareSetting)
        return "it was played with other physics than the game's own (gravity or spare setting changed)";
    size_t length = 0;
    while (length < sizeof h.name && h.name[length] != '\0')
        length++;
    for (size_t i = length; i < sizeof h.name; i++)
        if (h.name[i] != '\0')
            return "its name field holds bytes after the end of the name";
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(h.name[i]);
        if (c < 32 || c > 126)
            return "its name has characters the table cannot show (only printable ASCII)";
    }
    if (shown_name(h).empty())
        return "it has no name to show in the table";
    return "";
}

std::string shown_name(const ReplayHeader& h)
{
    std::string name;
    for (size_t i = 0; i < sizeof h.name && h.name[i] != '\0'; i++) {
        const unsigned char c = static_cast<unsigned char>(h.name[i]);
        name += c >= 32 && c <= 126 ? static_cast<char>(c) : '?';
    }
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

const char* mode_word(int32_t mode)
{
    switch (mode) {
    case GAME_MODE_CLASSIC: return "classic";
    case GAME_MODE_ARCADE: return "arcade";
    case GAME_MODE_ADRENALINE: return "adrenaline";
    default: return "";
    }
}

const char* skill_word(int32_t skill)
{
    switch (skill) {
    case SKILL_EASY: return "easy";
    case SKILL_HARD: return "hard";
    default: return "";
    }
}

int32_t mode_of_word(const std::string& word)
{
    for (int32_t mode : {GAME_MODE_CLASSIC, GAME_MODE_ARCADE, GAME_MODE_ADRENALINE})
        if (word == mode_word(mode))
            return mode;
    return 0;
}

int32_t skill_of_word(const std::string& word)
{
    for (int32_t skill : {SKILL_EASY, SKILL_HARD})
        if (word == skill_word(skill))
            return skill;
    return -1;
}

std::string played_problem(const PlayedReplay& played, const RecordedReplay& recorded)
{
    if (!played.started)
        return "the game did not start from its header";
    if (played_as_recorded(played, recorded))
        return "";
    return "it plays to score " + std::to_string(played.score) + ", height " + std::to_string(played.height) +
           " in " + std::to_string(played.frames) + " frames, not to the score " +
           std::to_string(recorded.header.score) + ", height " + std::to_string(recorded.header.height) + " in " +
           std::to_string(recorded.frames) + " frames its file records";
}
