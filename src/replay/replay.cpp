// Replay files: a 52-byte header and 1000-byte blocks of (count, control byte) pairs.
#include "replay/replay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/files.h"
#include "core/game_modes.h"
#include "core/le_bytes.h"
#include "core/random.h"
#include "core/world.h"

FILE* replay_out = nullptr;
int replayRecordingError = 0;

namespace {

void put_back_player_settings(const HeldSettings& held, GameRecord& r)
{
    r.gameMode = held.gameMode;
    r.skill = held.skill;
    r.particleGravityX = held.particleGravityX;
    r.particleGravityY = held.particleGravityY;
    r.shipGravityX = held.shipGravityX;
    r.shipGravityY = held.shipGravityY;
    r.spareSetting = held.spareSetting;
}

// Up to n more bytes of the file played back, as a read of the file would give them.
size_t read_playback(World& world, uint8_t* into, size_t n)
{
    ReplayState& r = world.replay;
    if (!r.playbackBytes)
        return 0;
    const std::vector<uint8_t>& bytes = *r.playbackBytes;
    const size_t left = bytes.size() - std::min(r.playbackRead, bytes.size());
    n = std::min(n, left);
    std::memcpy(into, bytes.data() + r.playbackRead, n);
    r.playbackRead += n;
    return n;
}

// The whole of a regular file, up to the limit; false when it cannot be opened or read.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    FILE* f = open_regular_file(path);
    if (f == nullptr)
        return false;
    uint8_t chunk[4096];
    size_t n;
    while (bytes.size() < REPLAY_PLAYBACK_BYTES_MAX && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + std::min(n, REPLAY_PLAYBACK_BYTES_MAX - bytes.size()));
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// Reads the header's mode, skill and physics into the game record, and with reseed starts both
// streams from its seed. False, with nothing changed, for a header that names no game.
bool take_header(World& world, bool reseed)
{
    ReplayState& r = world.replay;
    ReplayHeader h{};
    if (!r.playbackBytes || !replay_header_from_bytes(r.playbackBytes->data(), r.playbackBytes->size(), h) ||
        !replay_header_playable(h))
        return false;
    world.gameRecord.gameMode = h.gameMode;
    world.gameRecord.skill = h.skill;
    world.gameRecord.particleGravityX = h.particleGravityX;
    world.gameRecord.particleGravityY = h.particleGravityY;
    world.gameRecord.shipGravityX = h.shipGravityX;
    world.gameRecord.shipGravityY = h.shipGravityY;
    world.gameRecord.spareSetting = h.spareSetting;
    if (reseed) {
        game_random_seed(world.random, h.seed);
        seed_looks(world.random, h.seed);
    }
    return true;
}

std::string slot_name(World& world)
{
    return replay_slot_name(world.gameRecord.recordSlot);
}

std::string recording_name(World& world)
{
    return replay_recording_name(world.gameRecord.recordSlot);
}

// The recording file for further writes. The header is patched in place at the end, so the
// stream must allow seeking: never plain append mode. A recording whose file is gone is not
// started again without its header.
FILE* reopen_recording(World& world)
{
    FILE* f = open_regular_file(recording_name(world), "r+b");
    if (f != nullptr)
        std::fseek(f, 0, SEEK_END);
    return f;
}

// The next whole pair of the playback file, or -1 when the file has no input left.
// The next block of the playback into the world's block, from its start.
void load_block(World& world)
{
    ReplayState& r = world.replay;
    const size_t n = read_playback(world, r.block.data(), r.block.size());
    // Only whole pairs count; the rest of a short block is cleared so no stale byte is ever
    // taken for input.
    r.blockFill = static_cast<int32_t>(n & ~static_cast<size_t>(1));
    for (size_t i = static_cast<size_t>(r.blockFill); i < r.block.size(); i++)
        r.block[i] = 0;
    r.blockPos = 0;
}

int next_pair(World& world)
{
    if (world.replay.blockPos < 0 || world.replay.blockPos + 1 >= world.replay.blockFill) {
        load_block(world);
        if (world.replay.blockFill < 2)
            return -1;
    }
    // The recorder writes counts of 1 to 255; a count of 0 is the zero padding after the last
    // pair of a block (or a final pair that covers no frame). Taking it for a frame of byte 0
    // would fly frames the player never played, so the input ends there.
    if (world.replay.block[static_cast<size_t>(world.replay.blockPos)] == 0)
        return -1;
    world.counters.inputRunLength = world.replay.block[static_cast<size_t>(world.replay.blockPos)];
    int b = world.replay.block[static_cast<size_t>(world.replay.blockPos) + 1];
    world.replay.blockPos += 2;
    return b;
}

}  // namespace

std::string replay_slot_name(int32_t slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "replay%d", static_cast<int>(slot));
    return name;
}

std::string replay_recording_name(int32_t slot)
{
    return replay_slot_name(slot) + ".new";
}

bool replay_header_write(FILE* f, const ReplayHeader& h)
{
    std::array<uint8_t, REPLAY_HEADER_BYTES> b{};
    uint8_t* p = b.data();
    put_le32(p + 0, static_cast<uint32_t>(h.format));
    put_le32(p + 4, h.seed);
    put_le32(p + 8, h.score);
    put_le32(p + 12, static_cast<uint32_t>(h.height));
    for (int i = 0; i < 8; i++)
        p[16 + i] = static_cast<uint8_t>(h.name[i]);
    put_le32(p + 24, static_cast<uint32_t>(h.gameMode));
    put_le32(p + 28, static_cast<uint32_t>(h.skill));
    put_le32(p + 32, static_cast<uint32_t>(h.particleGravityX));
    put_le32(p + 36, static_cast<uint32_t>(h.particleGravityY));
    put_le32(p + 40, static_cast<uint32_t>(h.shipGravityX));
    put_le32(p + 44, static_cast<uint32_t>(h.shipGravityY));
    put_le32(p + 48, static_cast<uint32_t>(h.spareSetting));
    return f != nullptr && std::fwrite(b.data(), 1, b.size(), f) == b.size();
}

bool replay_header_read(FILE* f, ReplayHeader& h)
{
    std::array<uint8_t, REPLAY_HEADER_BYTES> b{};
    if (f == nullptr || std::fread(b.data(), 1, b.size(), f) != b.size())
        return false;
    return replay_header_from_bytes(b.data(), b.size(), h);
}

bool replay_header_from_bytes(const uint8_t* bytes, size_t size, ReplayHeader& h)
{
    if (bytes == nullptr || size < static_cast<size_t>(REPLAY_HEADER_BYTES))
        return false;
    const uint8_t* p = bytes;
    h.format = static_cast<int32_t>(get_le32(p + 0));
    h.seed = get_le32(p + 4);
    h.score = get_le32(p + 8);
    h.height = static_cast<int32_t>(get_le32(p + 12));
    for (int i = 0; i < 8; i++)
        h.name[i] = static_cast<char>(p[16 + i]);
    h.gameMode = static_cast<int32_t>(get_le32(p + 24));
    h.skill = static_cast<int32_t>(get_le32(p + 28));
    h.particleGravityX = static_cast<int32_t>(get_le32(p + 32));
    h.particleGravityY = static_cast<int32_t>(get_le32(p + 36));
    h.shipGravityX = static_cast<int32_t>(get_le32(p + 40));
    h.shipGravityY = static_cast<int32_t>(get_le32(p + 44));
    h.spareSetting = static_cast<int32_t>(get_le32(p + 48));
    return true;
}

bool replay_header_playable(const ReplayHeader& h)
{
    return table_index(h.gameMode, h.skill) >= 0;
}

bool replay_load_header(const std::string& path, ReplayHeader& h)
{
    FILE* f = open_regular_file(path);
    if (f == nullptr)
        return false;
    bool ok = replay_header_read(f, h);
    std::fclose(f);
    return ok;
}

bool replay_recorded_from_bytes(const uint8_t* bytes, size_t size, RecordedReplay& r)
{
    r = RecordedReplay();
    if (!replay_header_from_bytes(bytes, size, r.header))
        return false;
    r.bytes = REPLAY_HEADER_BYTES;
    for (size_t at = REPLAY_HEADER_BYTES; at < size; at += REPLAY_BLOCK_BYTES) {
        const size_t n = std::min(static_cast<size_t>(REPLAY_BLOCK_BYTES), size - at);
        const uint8_t* block = bytes + at;
        r.bytes += static_cast<long>(n);
        r.blocks++;
        bool ended = false;
        for (size_t i = 0; i + 1 < n && !ended; i += 2) {
            ended = block[i] == 0;
            if (!ended) {
                r.pairs++;
                r.frames += block[i];
            }
        }
        if (ended)
            break;
    }
    return true;
}

bool replay_read_recorded(const std::string& path, RecordedReplay& r)
{
    std::vector<uint8_t> bytes;
    return read_whole_file(path, bytes) && replay_recorded_from_bytes(bytes.data(), bytes.size(), r);
}

std::string replay_file_problem(const std::string& path)
{
    FILE* f = open_regular_file(path);
    if (f == nullptr)
        return "it cannot be read (no such file, or not a regular file)";
    ReplayHeader h{};
    const bool whole = replay_header_read(f, h);
    std::fclose(f);
    if (!whole)
        return "it is too short to be a Cliffhop replay";
    if (h.format != 1 || !replay_header_playable(h))
        return "it is not a Cliffhop replay (its header names no game mode and skill of the game)";
    return "";
}

void replay_begin_recording(World& world, uint32_t clock_ms)
{
    std::string name = recording_name(world);
    if (replay_out != nullptr) {
        std::fclose(replay_out);
        replay_out = nullptr;
    }
    replay_out = create_fresh_file(name);
    replayRecordingError = replay_out == nullptr ? (errno != 0 ? errno : EIO) : 0;
    const uint32_t seed = clock_ms - 0x10000000u;
    if (replay_out != nullptr)
        replay_header_write(replay_out, recording_header(world, seed));
    world.replay.block.fill(0);
    game_random_seed(world.random, seed);
    seed_looks(world.random, seed);
}

ReplayHeader recording_header(World& world, uint32_t seed)
{
    ReplayHeader h{};
    h.format = 1;
    h.seed = seed;
    for (int i = 0; i < 8; i++)
        h.name[i] = world.gameRecord.playerName[i];
    h.gameMode = world.gameRecord.gameMode;
    h.skill = world.gameRecord.skill;
    h.particleGravityX = world.gameRecord.particleGravityX;
    h.particleGravityY = world.gameRecord.particleGravityY;
    h.shipGravityX = world.gameRecord.shipGravityX;
    h.shipGravityY = world.gameRecord.shipGravityY;
    h.spareSetting = world.gameRecord.spareSetting;
    return h;
}

void replay_append(World& world, uint8_t b)
{
    if (world.replay.blockPos >= 0 && world.replay.blockPos <= REPLAY_BLOCK_BYTES - 2) {
        world.replay.block[static_cast<size_t>(world.replay.blockPos)] = static_cast<uint8_t>(world.counters.inputRunLength);
        world.replay.block[static_cast<size_t>(world.replay.blockPos) + 1] = b;
        world.replay.blockPos += 2;
        world.counters.inputRunLength = 0;
        return;
    }
    // The block is full: it goes out when the pair that no longer fits arrives.
    if (replay_out == nullptr)
        replay_out = reopen_recording(world);
    if (replay_out == nullptr) {
        // The pair is lost and the block stays pending; the run still starts afresh.
        world.counters.inputRunLength = 0;
        return;
    }
    std::fwrite(world.replay.block.data(), 1, world.replay.block.size(), replay_out);
    world.replay.block.fill(0);
    world.replay.block[0] = static_cast<uint8_t>(world.counters.inputRunLength);
    world.replay.block[1] = b;
    world.replay.blockPos = 2;
    world.counters.inputRunLength = 0;
}

int replay_finish(World& world, uint8_t b)
{
    replay_append(world, b);
    if (replay_out == nullptr)
        replay_out = reopen_recording(world);
    if (replay_out == nullptr) {
        report_save_problem(slot_name(world), replayRecordingError != 0 ? replayRecordingError : EIO);
        return 0;
    }
    bool ok = std::fwrite(world.replay.block.data(), 1, world.replay.block.size(), replay_out) == world.replay.block.size();
    std::array<uint8_t, 8> patch{};
    put_le32(patch.data(), static_cast<uint32_t>(world.gameRecord.score));
    put_le32(patch.data() + 4, static_cast<uint32_t>(world.gameRecord.height));
    ok = std::fseek(replay_out, 8, SEEK_SET) == 0 && ok;
    ok = std::fwrite(patch.data(), 1, patch.size(), replay_out) == patch.size() && ok;
    int err = ok ? 0 : (errno != 0 ? errno : EIO);
    if (!close_synced(replay_out) && err == 0)
        err = errno;
    replay_out = nullptr;
    const std::string name = recording_name(world);
    if (err == 0 && std::rename(name.c_str(), slot_name(world).c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(name.c_str());
        report_save_problem(slot_name(world), err);
        return 0;
    }
    // Once the game over shows, a power cut must not take the game back.
    if (!sync_folder_of(slot_name(world)))
        report_save_problem(slot_name(world), errno);
    return 1;
}

ReplayBytes replay_bytes_from_file(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes))
        return nullptr;
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

bool replay_begin_playback(World& world, ReplayBytes bytes, bool reseed)
{
    ReplayState& r = world.replay;
    r.playbackBytes = std::move(bytes);
    r.playbackOpen = false;
    r.playbackRead = 0;
    if (!take_header(world, reseed)) {
        r.playbackBytes = nullptr;
        return false;
    }
    // The block holds the input's first block, as its first read leaves it: a live game started
    // from a header alone (the pilots' games) records into a block of zeros, never into whatever an
    // earlier game left there.
    r.playbackRead = REPLAY_HEADER_BYTES;
    load_block(world);
    r.playbackRead = 0;
    return true;
}

int replay_next_byte(World& world)
{
    ReplayState& r = world.replay;
    if (r.playbackOpen)
        return next_pair(world);
    // The first input of the playback: its header again (the same values), then the first pair.
    if (!take_header(world, false)) {
        r.playbackBytes = nullptr;
        return -1;
    }
    r.playbackOpen = true;
    r.playbackRead = REPLAY_HEADER_BYTES;
    r.framesPlayed = 0;
    r.blockFill = 0;
    r.blockPos = 0;
    return next_pair(world);
}

void replay_abandon_recording(World& world)
{
    // The game is not kept: its unfinished recording goes, and the slot keeps the game it held.
    if (replay_out != nullptr) {
        std::fclose(replay_out);
        replay_out = nullptr;
    }
    ::unlink(recording_name(world).c_str());
}

bool replay_playback_open(const World& world)
{
    return world.replay.playbackOpen;
}

void replay_end_playback(World& world)
{
    ReplayState& r = world.replay;
    r.playbackOpen = false;
    r.playbackRead = 0;
    r.playbackBytes = nullptr;
    world.gameRecord.skill = world.counters.savedSkill;
    if (r.playerSettings.held) {
        put_back_player_settings(r.playerSettings, world.gameRecord);
        r.playerSettings.held = false;
    }
}

void replay_hold_player_settings(World& world)
{
    // A replay started while another's header is in force (never by the menus) keeps the
    // player's values from before the first.
    HeldSettings& held = world.replay.playerSettings;
    if (held.held)
        return;
    held.held = true;
    held.gameMode = world.gameRecord.gameMode;
    held.skill = world.gameRecord.skill;
    held.particleGravityX = world.gameRecord.particleGravityX;
    held.particleGravityY = world.gameRecord.particleGravityY;
    held.shipGravityX = world.gameRecord.shipGravityX;
    held.shipGravityY = world.gameRecord.shipGravityY;
    held.spareSetting = world.gameRecord.spareSetting;
}

GameRecord player_settings_record(const World& world)
{
    GameRecord r = world.gameRecord;
    if (world.replay.playerSettings.held) {
        put_back_player_settings(world.replay.playerSettings, r);
        r.playMode = PLAY_MODE_RECORD;
    }
    return r;
}

int replay_file_exists(const std::string& path)
{
    FILE* f = open_regular_file(path);
    if (f == nullptr)
        return 0;
    std::fclose(f);
    return 1;
}

int replay_set_player_name(const std::string& path, const char* name, size_t size)
{
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes) || bytes.size() < static_cast<size_t>(REPLAY_HEADER_BYTES) ||
        bytes.size() >= REPLAY_PLAYBACK_BYTES_MAX)
        return 0;
    for (size_t i = 0; i < 8; i++)
        bytes[16 + i] = i < size ? static_cast<uint8_t>(name[i]) : 0;
    // Everything after the first NUL is cleared too: an older, longer name leaves nothing behind.
    bool ended = false;
    for (size_t i = 0; i < 8; i++) {
        ended = ended || bytes[16 + i] == 0;
        if (ended)
            bytes[16 + i] = 0;
    }
    const std::string temp = path + ".name";
    FILE* f = create_fresh_file(temp);
    if (f == nullptr)
        return 0;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = close_synced(f) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    return 1;
}
