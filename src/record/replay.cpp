// STUB: to be written.
#include "record/replay.h"

// A global array, so its bytes start at zero.
std::array<uint8_t, REPLAY_BLOCK_BYTES> replay_block;
int32_t replay_block_pos;
// Both file handles start null, as globals do.
FILE* replay_out;
FILE* replay_in;
std::string replay_path;
std::string replay_slot_name(int32_t slot) { return {}; }
void replay_begin_recording() {}
void replay_append(uint8_t b) {}
void replay_finish(uint8_t b) {}
// Returns 0 for any close and reseed arguments.
int replay_read(int close, int reseed) { return {}; }
void replay_abandon_recording() {}
void replay_end_playback() {}
int replay_file_exists(const std::string& path) { return {}; }
bool replay_header_read(FILE* f, ReplayHeader& h) { return {}; }
bool replay_header_write(FILE* f, const ReplayHeader& h) { return {}; }
