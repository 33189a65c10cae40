// STUB: to be written.
#include "record/high_scores.h"

// Five entries, zero-initialised as a global.
HighScoreEntry high_score_table[5];
int32_t scoreTableIndex;
// Brace-initialising a const char pointer makes it null.
const char* const HIGH_SCORE_DIR = {};
std::string high_score_file_name(int32_t place) { return {}; }
void high_scores_load() {}
int high_score_insert() { return {}; }
int copy_file(const std::string& source, const std::string& target) { return {}; }
std::string printable_name(const char* bytes, int size) { return {}; }
