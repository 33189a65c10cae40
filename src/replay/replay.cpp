// Replay files: a 52-byte header and 1000-byte blocks of (count, control byte) pairs.
#include "replay/replay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/files.h"
#include "core/le_bytes.h"
#include "core/random.h"
#include "core/world.h"
#include "platform/clock.h"

FILE* replay_out = nullptr;
int replayRecordingError = 0;

namespace {

// The fields of the game record that a replay's header sets, as the player had them.
struct HeldSettings {
    bool held = false;
    int32_t gameMode = 0;
    int32_t skill = 0;
    int32_t particleGravityX = 0;
    int32_t particleGravityY = 0;
    int32_t shipGravityX = 0;
    int32_t shipGravityY = 0;
    int32_t spareSetting = 0;
};
HeldSettings playerSettings;

void put_back_player_settings(GameRecord& r)
{
    r.gameMode = playerSettings.gameMode;
    r.skill = playerSettings.skill;
    r.particleGravityX = playerSettings.particleGravityX;
    r.particleGravityY = playerSettings.particleGravityY;
    r.shipGravityX = playerSettings.shipGravityX;
    r.shipGravityY = playerSettings.shipGravityY;
    r.spareSetting = playerSettings.spareSetting;
}

// Up to n more bytes of the file played back, as a read of the file would give them.
size_t read_playback(uint8_t* into, size_t n)
{
    ReplayState& r = world.replay;
    const size_t left = r.playbackBytes.size() - std::min(r.playbackRead, r.playbackBytes.size());
    n = std::min(n, left);
    std::memcpy(into, r.playbackBytes.data() + r.playbackRead, n);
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

void close_playback()
{
    world.replay.playbackOpen = false;
    world.replay.playbackBytes = std::vector<uint8_t>();
    world.replay.playbackRead = 0;
}

std::string slot_name()
{
    return replay_slot_name(gameRecord.recordSlot);
}

std::string recording_name()
{
    return replay_recording_name(gameRecord.recordSlot);
}

// The recording file for further writes. The header is patched in place at the end, so the
// stream must allow seeking: never plain append mode. A recording whose file is gone is not
// started again without its header.
FILE* reopen_recording()
{
    FILE* f = open_regular_file(recording_name(), "r+b");
    if (f != nullptr)
        std::fseek(f, 0, SEEK_END);
    return f;
}

// The next whole pair of the playback file, or -1 when the file has no input left.
int next_pair()
{
    int32_t& replay_block_fill = world.replay.blockFill;
    if (replay_block_pos < 0 || replay_block_pos + 1 >= replay_block_fill) {
        size_t n = read_playback(replay_block.data(), replay_block.size());
        // Only whole pairs count; the rest of a short block is cleared so no stale byte is
        // ever taken for input.
        replay_block_fill = static_cast<int32_t>(n & ~static_cast<size_t>(1));
        for (size_t i = static_cast<size_t>(replay_block_fill); i < replay_block.size(); i++)
            replay_block[i] = 0;
        replay_block_pos = 0;
        if (replay_block_fill < 2)
            return -1;
    }
    // The recorder writes counts of 1 to 255; a count of 0 is the zero padding after the last
    // pair of a block (or a final pair that covers no frame). Taking it for a frame of byte 0
    // would fly frames the player never played, so the input ends there.
    if (replay_block[static_cast<size_t>(replay_block_pos)] == 0)
        return -1;
    inputRunLength = replay_block[static_cast<size_t>(replay_block_pos)];
    int b = replay_block[static_cast<size_t>(replay_block_pos) + 1];
    replay_block_pos += 2;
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
    return h.gameMode >= GAME_MODE_CLASSIC && h.gameMode <= GAME_MODE_ADRENALINE &&
           (h.skill == SKILL_EASY || h.skill == SKILL_HARD);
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

void replay_begin_recording()
{
    std::string name = recording_name();
    if (replay_out != nullptr) {
        std::fclose(replay_out);
        replay_out = nullptr;
    }
    replay_out = create_fresh_file(name);
    replayRecordingError = replay_out == nullptr ? (errno != 0 ? errno : EIO) : 0;
    uint32_t seed = ticks_ms() - 0x10000000u;
    if (replay_out != nullptr)
        replay_header_write(replay_out, recording_header(seed));
    replay_block.fill(0);
    game_random_seed(seed);
    seed_looks(seed);
}

ReplayHeader recording_header(uint32_t seed)
{
    ReplayHeader h{};
    h.format = 1;
    h.seed = seed;
    for (int i = 0; i < 8; i++)
        h.name[i] = gameRecord.playerName[i];
    h.gameMode = gameRecord.gameMode;
    h.skill = gameRecord.skill;
    h.particleGravityX = gameRecord.particleGravityX;
    h.particleGravityY = gameRecord.particleGravityY;
    h.shipGravityX = gameRecord.shipGravityX;
    h.shipGravityY = gameRecord.shipGravityY;
    h.spareSetting = gameRecord.spareSetting;
    return h;
}

void replay_append(uint8_t b)
{
    if (replay_block_pos >= 0 && replay_block_pos <= REPLAY_BLOCK_BYTES - 2) {
        replay_block[static_cast<size_t>(replay_block_pos)] = static_cast<uint8_t>(inputRunLength);
        replay_block[static_cast<size_t>(replay_block_pos) + 1] = b;
        replay_block_pos += 2;
        inputRunLength = 0;
        return;
    }
    // The block is full: it goes out when the pair that no longer fits arrives.
    if (replay_out == nullptr)
        replay_out = reopen_recording();
    if (replay_out == nullptr) {
        // The pair is lost and the block stays pending; the run still starts afresh.
        inputRunLength = 0;
        return;
    }
    std::fwrite(replay_block.data(), 1, replay_block.size(), replay_out);
    replay_block.fill(0);
    replay_block[0] = static_cast<uint8_t>(inputRunLength);
    replay_block[1] = b;
    replay_block_pos = 2;
    inputRunLength = 0;
}

int replay_finish(uint8_t b)
{
    replay_append(b);
    if (replay_out == nullptr)
        replay_out = reopen_recording();
    if (replay_out == nullptr) {
        report_save_problem(slot_name(), replayRecordingError != 0 ? replayRecordingError : EIO);
        return 0;
    }
    bool ok = std::fwrite(replay_block.data(), 1, replay_block.size(), replay_out) == replay_block.size();
    std::array<uint8_t, 8> patch{};
    put_le32(patch.data(), static_cast<uint32_t>(gameRecord.score));
    put_le32(patch.data() + 4, static_cast<uint32_t>(gameRecord.height));
    ok = std::fseek(replay_out, 8, SEEK_SET) == 0 && ok;
    ok = std::fwrite(patch.data(), 1, patch.size(), replay_out) == patch.size() && ok;
    int err = ok ? 0 : (errno != 0 ? errno : EIO);
    if (!close_synced(replay_out) && err == 0)
        err = errno;
    replay_out = nullptr;
    const std::string name = recording_name();
    if (err == 0 && std::rename(name.c_str(), slot_name().c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(name.c_str());
        report_save_problem(slot_name(), err);
        return 0;
    }
    // Once the game over shows, a power cut must not take the game back.
    if (!sync_folder_of(slot_name()))
        report_save_problem(slot_name(), errno);
    return 1;
}

int replay_read(int close, int reseed)
{
    if (close != 0) {
        close_playback();
        return 0;
    }
    if (world.replay.playbackOpen)
        return next_pair();

    ReplayState& r = world.replay;
    ReplayHeader h{};
    // A header that cannot be read whole, or names no mode and skill the game has, must not
    // touch the game record: such a file plays nothing.
    if (!read_whole_file(replay_path, r.playbackBytes) ||
        !replay_header_from_bytes(r.playbackBytes.data(), r.playbackBytes.size(), h) || !replay_header_playable(h)) {
        close_playback();
        return -1;
    }
    r.playbackOpen = true;
    r.playbackRead = REPLAY_HEADER_BYTES;
    r.framesPlayed = 0;
    gameRecord.gameMode = h.gameMode;
    gameRecord.skill = h.skill;
    gameRecord.particleGravityX = h.particleGravityX;
    gameRecord.particleGravityY = h.particleGravityY;
    gameRecord.shipGravityX = h.shipGravityX;
    gameRecord.shipGravityY = h.shipGravityY;
    gameRecord.spareSetting = h.spareSetting;
    if (reseed != 0) {
        game_random_seed(h.seed);
        seed_looks(h.seed);
    }
    r.blockFill = 0;
    replay_block_pos = 0;
    return next_pair();
}

void replay_abandon_recording()
{
    // The game is not kept: its unfinished recording goes, and the slot keeps the game it held.
    if (replay_out != nullptr) {
        std::fclose(replay_out);
        replay_out = nullptr;
    }
    ::unlink(recording_name().c_str());
}

bool replay_playback_open()
{
    return world.replay.playbackOpen;
}

void replay_end_playback()
{
    replay_read(1, 0);
    gameRecord.skill = savedSkill;
    if (playerSettings.held) {
        put_back_player_settings(gameRecord);
        playerSettings.held = false;
    }
}

void replay_hold_player_settings()
{
    // A replay started while another's header is in force (never by the menus) keeps the
    // player's values from before the first.
    if (playerSettings.held)
        return;
    playerSettings.held = true;
    playerSettings.gameMode = gameRecord.gameMode;
    playerSettings.skill = gameRecord.skill;
    playerSettings.particleGravityX = gameRecord.particleGravityX;
    playerSettings.particleGravityY = gameRecord.particleGravityY;
    playerSettings.shipGravityX = gameRecord.shipGravityX;
    playerSettings.shipGravityY = gameRecord.shipGravityY;
    playerSettings.spareSetting = gameRecord.spareSetting;
}

GameRecord player_settings_record()
{
    GameRecord r = gameRecord;
    if (playerSettings.held) {
        put_back_player_settings(r);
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
