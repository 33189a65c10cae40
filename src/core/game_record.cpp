// The game record (running game and player settings in one 100-byte record) and the ship.
#include "core/game_record.h"

#include <cstring>

#include "core/le_bytes.h"
#include "core/tables.h"
#include "core/world.h"


// Each field goes to its fixed offset as little-endian bytes. Signed fields are cast to unsigned
// so their two's-complement bits are written unchanged. The unused block and playerName are copied
// raw, so the image matches the struct layout that the header's static_asserts pin down.
GameRecordBytes game_record_to_bytes(const GameRecord& r)
{
    GameRecordBytes b{};
    uint8_t* p = b.data();
    put_le32(p + 0, static_cast<uint32_t>(r.height));
    put_le32(p + 4, static_cast<uint32_t>(r.level));
    put_le32(p + 8, static_cast<uint32_t>(r.timeLeft));
    put_le32(p + 12, static_cast<uint32_t>(r.lives));
    std::memcpy(p + 16, r.unused, sizeof r.unused);
    put_le32(p + 28, static_cast<uint32_t>(r.score));
    put_le32(p + 32, static_cast<uint32_t>(r.gameMode));
    put_le16(p + 36, r.exhaustColourGroup);
    put_le16(p + 38, r.shipColour);
    put_le32(p + 40, static_cast<uint32_t>(r.skill));
    put_le16(p + 44, static_cast<uint16_t>(r.sfxVolume));
    put_le16(p + 46, static_cast<uint16_t>(r.musicVolume));
    put_le32(p + 48, static_cast<uint32_t>(r.playMode));
    put_le32(p + 52, static_cast<uint32_t>(r.recordSlot));
    put_le32(p + 56, static_cast<uint32_t>(r.speedLimit));
    std::memcpy(p + 60, r.playerName, sizeof r.playerName);
    put_le32(p + 72, static_cast<uint32_t>(r.particleGravityX));
    put_le32(p + 76, static_cast<uint32_t>(r.particleGravityY));
    put_le32(p + 80, static_cast<uint32_t>(r.shipGravityX));
    put_le32(p + 84, static_cast<uint32_t>(r.shipGravityY));
    put_le32(p + 88, static_cast<uint32_t>(r.spareSetting));
    put_le32(p + 92, static_cast<uint32_t>(r.bombEnabled));
    put_le32(p + 96, static_cast<uint32_t>(r.bombCount));
    return b;
}

void game_record_from_bytes(GameRecord& r, const uint8_t* data, size_t n)
{
    // The function starts from r's own image, so every byte past n keeps r's current value. For
    // example, n = 40 replaces height through shipColour and leaves skill onward untouched. A
    // field that n cuts through gets its leading bytes from data and the rest from r.
    GameRecordBytes b = game_record_to_bytes(r);
    // n is capped at 100, so any input bytes beyond the record are ignored.
    if (n > b.size())
        n = b.size();
    std::memcpy(b.data(), data, n);
    const uint8_t* p = b.data();
    r.height = static_cast<int32_t>(get_le32(p + 0));
    r.level = static_cast<int32_t>(get_le32(p + 4));
    r.timeLeft = static_cast<int32_t>(get_le32(p + 8));
    r.lives = static_cast<int32_t>(get_le32(p + 12));
    std::memcpy(r.unused, p + 16, sizeof r.unused);
    r.score = static_cast<int32_t>(get_le32(p + 28));
    r.gameMode = static_cast<int32_t>(get_le32(p + 32));
    r.exhaustColourGroup = get_le16(p + 36);
    r.shipColour = get_le16(p + 38);
    r.skill = static_cast<int32_t>(get_le32(p + 40));
    r.sfxVolume = static_cast<int16_t>(get_le16(p + 44));
    r.musicVolume = static_cast<int16_t>(get_le16(p + 46));
    r.playMode = static_cast<int32_t>(get_le32(p + 48));
    r.recordSlot = static_cast<int32_t>(get_le32(p + 52));
    r.speedLimit = static_cast<int32_t>(get_le32(p + 56));
    std::memcpy(r.playerName, p + 60, sizeof r.playerName);
    r.particleGravityX = static_cast<int32_t>(get_le32(p + 72));
    r.particleGravityY = static_cast<int32_t>(get_le32(p + 76));
    r.shipGravityX = static_cast<int32_t>(get_le32(p + 80));
    r.shipGravityY = static_cast<int32_t>(get_le32(p + 84));
    r.spareSetting = static_cast<int32_t>(get_le32(p + 88));
    r.bombEnabled = static_cast<int32_t>(get_le32(p + 92));
    r.bombCount = static_cast<int32_t>(get_le32(p + 96));
}

size_t game_record_whole_field_bytes(size_t n)
{
    // The offset at which each field ends, in order.
    static const size_t FIELD_ENDS[] = {4,  8,  12, 16, 28, 32, 36, 38, 40, 44, 46, 48,
                                        52, 56, 60, 72, 76, 80, 84, 88, 92, 96, 100};
    // The loop keeps the largest field end that is not past n. For example, n = 30 gives 28,
    // because score ends at 32, which is past 30. Any n below 4 gives 0, and any n of 100 or more
    // gives 100.
    size_t whole = 0;
    for (size_t end : FIELD_ENDS)
        if (end <= n)
            whole = end;
    return whole;
}

void game_record_defaults(GameRecord& r)
{
    // Value-initialising zeroes every field first, including unused and playerName, so only the
    // non-zero defaults need to be set after it.
    r = GameRecord{};
    r.sfxVolume = 64;
    r.musicVolume = 64;
    r.speedLimit = to_fixed(1.5f);
    r.particleGravityX = 0;
    r.particleGravityY = 2621;
    r.shipGravityX = 0;
    r.shipGravityY = 3276;
    r.spareSetting = 0;
}

void init_ship_startup_values(World& world)
{
    // Shifting by 16 turns the pixel position (240, 200) into the 16.16 form that Ship's x and y
    // use. Width and height are plain pixels.
    world.ship.x = 240 << 16;
    world.ship.y = 200 << 16;
    world.ship.width = 16;
    world.ship.height = 16;
    world.ship.angle = 0;
    world.ship.vx = 0;
    world.ship.vy = 0;
}

void place_ship_for_start(World& world)
{
    // Unlike the startup values, this leaves width and height as they were, so it relies on them
    // having been set earlier.
    world.ship.angle = 768;
    world.ship.vx = 0;
    world.ship.vy = 0;
    world.ship.x = 80 << 16;
    world.ship.y = 200 << 16;
}
