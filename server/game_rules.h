// What the world table takes: which bodies are replays, which replays can be ranked, and the
// verdict on a game played to its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/game_id.h"
#include "replay/replay.h"
#include "shell/play_to_end.h"

// The longest replay taken: 1 MiB holds over 500 000 runs of input, more than three hours of
// play even with the controls changed every frame. A longer body is refused unread.
constexpr size_t GAME_BYTES_MAX = 52 + 1048 * 1000;


// Why the body is no Cliffhop replay ("" when it is one), and its header when it is.
std::string replay_body_problem(const std::string& body, ReplayHeader& header);
// Why a replay cannot be ranked whatever it plays to ("" when it can): physics other than the
// game's own, or a name the table cannot show.
std::string header_rank_problem(const ReplayHeader& header);
// The name as the table shows it: trimmed, each byte outside printable ASCII shown as '?'.
std::string shown_name(const ReplayHeader& header);

const char* mode_word(int32_t mode);     // classic, arcade, adrenaline; "" for none
const char* skill_word(int32_t skill);   // easy, hard
int32_t mode_of_word(const std::string& word);    // 0 for none
int32_t skill_of_word(const std::string& word);   // -1 for none

// The verdict on a game a worker played: "" when it played to the end its file records, else why not.
std::string played_problem(const PlayedReplay& played, const RecordedReplay& recorded);
