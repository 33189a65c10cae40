// High-score tables: five replay files per mode and skill in "HiScore/".
#pragma once
#include <cstdint>
#include <string>

// The table shown (high_score_table) and its index (scoreTableIndex) are the world's.
#include "core/world.h"

// Fault injection for tests: an insert stops after this many of its steps, leaving the files as
// a kill at that point would. -1, its value in play, never stops it.
extern int32_t highScoreInsertStopAfter;

extern const char* const HIGH_SCORE_DIR;   // "HiScore"

std::string high_score_file_name(int32_t table, int32_t place);   // "cle01" for Classic Easy's first place
// Finishes an insert that was cut short (a kill, a crash) and clears its leftovers; the loading
// and the insert call it first, and so does the start-up.
void high_scores_repair();
void high_scores_load(World& world);
// The place the game just finished (its mode, skill and score) would take in its table: 1..5, or 0.
// Nothing of the table changes.
int32_t high_score_place_for_game(World& world);
int high_score_insert(World& world);
int copy_file(const std::string& source, const std::string& target);
// A name from a place file made fit to draw: at most 8 printable characters.
std::string printable_name(const char* bytes, int size);
