// The game record (running game and player settings in one 100-byte record) and the ship.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct World;

constexpr int32_t GAME_MODE_CLASSIC = 1;
constexpr int32_t GAME_MODE_ARCADE = 2;
constexpr int32_t GAME_MODE_ADRENALINE = 3;

constexpr int32_t SKILL_EASY = 0;
constexpr int32_t SKILL_HARD = 1;

constexpr int32_t PLAY_MODE_RECORD = 1;
constexpr int32_t PLAY_MODE_PLAYBACK = 2;

// The byte image of this record is the settings file, so its layout is a file format.
struct GameRecord {
    int32_t height;
    int32_t level;
    int32_t timeLeft;
    int32_t lives;
    uint8_t unused[12];          // kept as read, never interpreted
    int32_t score;
    int32_t gameMode;
    uint16_t exhaustColourGroup;
    uint16_t shipColour;
    int32_t skill;
    int16_t sfxVolume;
    int16_t musicVolume;
    int32_t playMode;
    int32_t recordSlot;
    int32_t speedLimit;          // 16.16
    char playerName[12];
    int32_t particleGravityX;    // 16.16
    int32_t particleGravityY;
    int32_t shipGravityX;
    int32_t shipGravityY;
    int32_t spareSetting;
    int32_t bombEnabled;
    int32_t bombCount;
};

static_assert(sizeof(GameRecord) == 100, "GameRecord is a 100-byte file image");
static_assert(offsetof(GameRecord, height) == 0);
static_assert(offsetof(GameRecord, level) == 4);
static_assert(offsetof(GameRecord, timeLeft) == 8);
static_assert(offsetof(GameRecord, lives) == 12);
static_assert(offsetof(GameRecord, unused) == 16);
static_assert(offsetof(GameRecord, score) == 28);
static_assert(offsetof(GameRecord, gameMode) == 32);
static_assert(offsetof(GameRecord, exhaustColourGroup) == 36);
static_assert(offsetof(GameRecord, shipColour) == 38);
static_assert(offsetof(GameRecord, skill) == 40);
static_assert(offsetof(GameRecord, sfxVolume) == 44);
static_assert(offsetof(GameRecord, musicVolume) == 46);
static_assert(offsetof(GameRecord, playMode) == 48);
static_assert(offsetof(GameRecord, recordSlot) == 52);
static_assert(offsetof(GameRecord, speedLimit) == 56);
static_assert(offsetof(GameRecord, playerName) == 60);
static_assert(offsetof(GameRecord, particleGravityX) == 72);
static_assert(offsetof(GameRecord, particleGravityY) == 76);
static_assert(offsetof(GameRecord, shipGravityX) == 80);
static_assert(offsetof(GameRecord, shipGravityY) == 84);
static_assert(offsetof(GameRecord, spareSetting) == 88);
static_assert(offsetof(GameRecord, bombEnabled) == 92);
static_assert(offsetof(GameRecord, bombCount) == 96);

constexpr size_t GAME_RECORD_BYTES = 100;
using GameRecordBytes = std::array<uint8_t, GAME_RECORD_BYTES>;

// Little-endian byte image, field by field, whatever the host.
GameRecordBytes game_record_to_bytes(const GameRecord& r);
// Overwrites the first n bytes of r's image with data (a short file fills only the leading fields).
void game_record_from_bytes(GameRecord& r, const uint8_t* data, size_t n);
// How many of the first n bytes of the image hold whole fields: a field cut off by the end of a
// short file is not taken from it.
size_t game_record_whole_field_bytes(size_t n);
// The record a first start without a settings file runs with.
void game_record_defaults(GameRecord& r);

struct Ship {
    int32_t x;       // 16.16 screen pixels, left edge of the box
    int32_t y;       // 16.16 screen pixels, top edge
    int32_t vx;
    int32_t vy;
    int32_t angle;   // 1024ths of a turn: 0 right, 256 down, 768 up
    int32_t width;
    int32_t height;
};

// The world's ship (core/world.h):
void init_ship_startup_values(World& world);   // the values the ship has until the first game
void place_ship_for_start(World& world);       // (80, 200), heading up, at rest
