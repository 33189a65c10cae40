// Replay files: a 52-byte header and 1000-byte blocks of (count, control byte) pairs.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

// The recorder's and the player's places (the block, its position, the bytes played back) are the world's.
#include "core/world.h"

constexpr int REPLAY_HEADER_BYTES = 52;
// A playback holds its whole file; no recording comes near this (two bytes a frame at the most
// would be five days of play), and input past it is not read.
constexpr size_t REPLAY_PLAYBACK_BYTES_MAX = 64u << 20;

struct ReplayHeader {
    int32_t format;
    uint32_t seed;
    uint32_t score;
    int32_t height;
    char name[8];      // no terminator when the name has 8 characters
    int32_t gameMode;
    int32_t skill;
    int32_t particleGravityX;
    int32_t particleGravityY;
    int32_t shipGravityX;
    int32_t shipGravityY;
    int32_t spareSetting;
};

// The file a live game is being recorded into: the process's handle, never part of a world.
extern FILE* replay_out;
// Why the recording file could not be made at the start of the game (an errno), or 0.
extern int replayRecordingError;

std::string replay_slot_name(int32_t slot);   // "replay%d"
// A game is recorded beside its slot, in "replay%d.new", and only moved over the slot when its
// recording is finished: the slot's previous game survives a game that is abandoned or killed.
std::string replay_recording_name(int32_t slot);

// Opens the slot's recording file and seeds the game from the clock as the game starts.
void replay_begin_recording(World& world, uint32_t clock_ms);
// The header of a game recorded now, with its game stream started from `seed`: the player's name,
// mode, skill, gravities and spare setting as the game record holds them.
ReplayHeader recording_header(World& world, uint32_t seed);
void replay_append(World& world, uint8_t b);
// Writes the last pair, patches score and height into the header and moves the recording over
// its slot "replay%d". Returns 1 when the slot now holds the finished game, 0 when nothing could
// be written (the slot then keeps what it held).
int replay_finish(World& world, uint8_t b);
// The whole of a replay file, read once for every world that plays it (at most
// REPLAY_PLAYBACK_BYTES_MAX bytes); null when it cannot be read.
ReplayBytes replay_bytes_from_file(const std::string& path);
// Sets the world up to play the bytes: the header's mode, skill and physics go into the game record,
// and with reseed both streams start from its seed. False, and nothing of the game record changed,
// when the header names no game.
bool replay_begin_playback(World& world, ReplayBytes bytes, bool reseed);
// The next pair's control byte (its count goes to inputRunLength); the first call reads from the
// first pair. -1 when the replay has no input left (the end of the bytes, or a pair with count 0:
// the padding after the last pair).
int replay_next_byte(World& world);
// Whether the playback has started reading its input.
bool replay_playback_open(const World& world);
// Ends a recording that is not kept: the slot keeps the game it held before.
void replay_abandon_recording(World& world);
// Ends a playback and puts back every setting of the player's that the replay's header took over.
void replay_end_playback(World& world);
// Keeps the player's own mode, skill and physics fields before a replay's header replaces them;
// start_replay calls it.
void replay_hold_player_settings(World& world);
// The game record as the player's settings file keeps it: during a playback, the player's own
// values stand in for the replay's.
GameRecord player_settings_record(const World& world);
int replay_file_exists(const std::string& path);
// Puts the name (up to 8 bytes, the rest of the field cleared) into the header of the finished
// replay at path, through a synced copy that replaces it whole. 1 on success; on failure the file
// is as it was.
int replay_set_player_name(const std::string& path, const char* name, size_t size);

// Header codec, little-endian, field by field. read returns false on a short or unreadable header.
bool replay_header_read(FILE* f, ReplayHeader& h);
bool replay_header_from_bytes(const uint8_t* bytes, size_t size, ReplayHeader& h);
bool replay_header_write(FILE* f, const ReplayHeader& h);
// A mode of 1..3 and a skill of 0 or 1: the only headers that may start a game.
bool replay_header_playable(const ReplayHeader& h);
// Why the file at path is no replay this program plays ("" when it is one): it cannot be read, is
// too short for a header, or names no mode and skill of the game.
std::string replay_file_problem(const std::string& path);
// Reads the header of the file at path; false when it cannot be opened or is too short.
bool replay_load_header(const std::string& path, ReplayHeader& h);

// A replay as the game plays it back: its header, and its input up to the first pair with count 0
// (the padding after the last pair) or the end of the file.
struct RecordedReplay {
    ReplayHeader header{};
    long pairs = 0;    // pairs up to the end of the input
    long frames = 0;   // frames those pairs cover
    long blocks = 0;   // input blocks read, up to the one the input ends in
    long bytes = 0;    // the header's and those blocks' bytes
};
// From the bytes of a whole file; false when they are too short for a header.
bool replay_recorded_from_bytes(const uint8_t* bytes, size_t size, RecordedReplay& r);
// The same from the file at path, read as a playback reads it; false when it cannot be read or is
// too short for a header.
bool replay_read_recorded(const std::string& path, RecordedReplay& r);
