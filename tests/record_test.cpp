// The game record's byte image: the settings file's layout, little-endian, field by field.
#include <cstring>
#include <gtest/gtest.h>

#include "core/game_record.h"

TEST(GameRecordBytes, FieldsSitAtTheirOffsetsLittleEndian)
{
    // Value-initialised, so every field not set here, including the unused tail of playerName,
    // writes as zero bytes.
    GameRecord r{};
    r.height = 0x01020304;
    r.score = -2;
    r.exhaustColourGroup = 0x0A0B;
    r.sfxVolume = 128;
    r.musicVolume = -1;
    r.speedLimit = 98304;
    std::memcpy(r.playerName, "ABCDEFGH", 8);
    r.bombCount = 7;
    r.unused[0] = 0xEE;
    GameRecordBytes b = game_record_to_bytes(r);
    // Each value appears low byte first. For example, speedLimit 98304 is 0x00018000 and is
    // written as 00 80 01 00. musicVolume -1 is written as FF FF, and score -2 as FE FF FF FF.
    struct Case { size_t offset; std::vector<uint8_t> bytes; } cases[] = {
        {0, {0x04, 0x03, 0x02, 0x01}}, {16, {0xEE}}, {28, {0xFE, 0xFF, 0xFF, 0xFF}}, {36, {0x0B, 0x0A}},
        {44, {0x80, 0x00}}, {46, {0xFF, 0xFF}}, {56, {0x00, 0x80, 0x01, 0x00}},
        {60, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0, 0, 0, 0}}, {96, {7, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < c.bytes.size(); i++)
            EXPECT_EQ(b[c.offset + i], c.bytes[i]) << "offset " << c.offset + i;
}

TEST(GameRecordBytes, AShortImageFillsOnlyTheLeadingBytes)
{
    GameRecord r;
    // Start from the defaults so the test can see which fields the short read leaves alone.
    game_record_defaults(r);
    GameRecord source{};
    source.height = 5;
    source.skill = 1;
    source.sfxVolume = 100;
    GameRecordBytes image = game_record_to_bytes(source);
    game_record_from_bytes(r, image.data(), 44);   // up to and including skill
    EXPECT_EQ(r.height, 5);
    EXPECT_EQ(r.skill, 1);
    EXPECT_EQ(r.sfxVolume, 64);    // past the end of the short image: unchanged
    // shipGravityY also lies past byte 44, so it keeps its default.
    EXPECT_EQ(r.shipGravityY, 3276);
    GameRecord round{};
    // A read over the full image, written back out, must reproduce every byte of it.
    game_record_from_bytes(round, image.data(), image.size());
    EXPECT_EQ(game_record_to_bytes(round), image);
}
