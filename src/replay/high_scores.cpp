// High-score tables: five replay files per mode and skill in "HiScore/".
#include "replay/high_scores.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "core/game_record.h"
#include "core/le_bytes.h"
#include "core/screen_state.h"
#include "replay/replay.h"

HighScoreEntry high_score_table[5];
int32_t scoreTableIndex = 0;

const char* const HIGH_SCORE_DIR = "HiScore";

namespace {

const char* const MODE_LETTERS[3] = {"cl", "ar", "ad"};
const char* const SKILL_LETTERS[2] = {"e", "h"};

// A new place is assembled here and only moved into the table once it is complete.
const char* const NEW_PLACE_NAME = "new.tmp";
// The entry that drops out of place 5 waits here until the new entry is in.
const char* const DROPPED_PLACE_NAME = "drop.tmp";

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f != nullptr)
            std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string table_file_name(int32_t table, int32_t place)
{
    if (table < 0 || table > 5)
        table = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%s%s%02d", MODE_LETTERS[table / 2], SKILL_LETTERS[table % 2],
                  static_cast<int>(place));
    return text;
}

std::string in_high_score_dir(const std::string& name)
{
    return std::string(HIGH_SCORE_DIR) + "/" + name;
}

std::string place_path(int32_t table, int32_t place)
{
    return in_high_score_dir(table_file_name(table, place));
}

bool file_exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Score, height and name bytes of a place file; false when the file cannot give them.
bool read_place(const std::string& path, uint32_t& score, int32_t& height, uint8_t name[8])
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    uint8_t head[24];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head)
        return false;
    score = get_le32(head + 8);
    height = static_cast<int32_t>(get_le32(head + 12));
    std::memcpy(name, head + 16, 8);
    return true;
}

void set_empty(HighScoreEntry& e)
{
    e.score = 0;
    e.height = 0;
    std::memset(e.name, 0, sizeof e.name);
    std::strcpy(e.name, "EMPTY");
}

// A finished recording is its header followed by whole input blocks.
bool is_complete_replay(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    long long size = static_cast<long long>(st.st_size);
    return size >= REPLAY_HEADER_BYTES + REPLAY_BLOCK_BYTES && (size - REPLAY_HEADER_BYTES) % REPLAY_BLOCK_BYTES == 0;
}

struct Move {
    std::string from;
    std::string to;
};

// Puts back, newest first, the renames done so far.
void undo_moves(const Move* moves, int count)
{
    for (int i = count - 1; i >= 0; i--)
        std::rename(moves[i].to.c_str(), moves[i].from.c_str());
}

}  // namespace

std::string high_score_file_name(int32_t place)
{
    return table_file_name(scoreTableIndex, place);
}

std::string printable_name(const char* bytes, int size)
{
    std::string out;
    if (bytes == nullptr)
        return out;
    for (int i = 0; i < size && i < 8; i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0)
            break;
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    return out;
}

void high_scores_load()
{
    for (int32_t r = 1; r <= 5; r++) {
        HighScoreEntry& e = high_score_table[r - 1];
        uint32_t score = 0;
        int32_t height = 0;
        uint8_t name[8];
        if (!read_place(place_path(scoreTableIndex, r), score, height, name)) {
            set_empty(e);
            continue;
        }
        e.score = score;
        e.height = height;
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name, 8);
    }
}

int copy_file(const std::string& source, const std::string& target)
{
    File in(std::fopen(source.c_str(), "rb"));
    if (!in)
        return 0;
    FILE* raw = std::fopen(target.c_str(), "wb");
    if (raw == nullptr)
        return 0;
    bool ok = true;
    char buffer[4096];
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        if (n > 0 && std::fwrite(buffer, 1, n, raw) != n) {
            ok = false;
            break;
        }
        if (n < sizeof buffer) {
            if (std::ferror(in.get()))
                ok = false;
            break;
        }
    }
    if (std::fclose(raw) != 0)
        ok = false;
    return ok ? 1 : 0;
}

int high_score_insert()
{
    const int32_t mode = gameRecord.gameMode;
    const int32_t skill = gameRecord.skill;
    if (mode < GAME_MODE_CLASSIC || mode > GAME_MODE_ADRENALINE || skill < SKILL_EASY || skill > SKILL_HARD)
        return 0;
    const int32_t table = 2 * (mode - 1) + skill;
    scoreTableIndex = table;
    const uint32_t score = static_cast<uint32_t>(gameRecord.score);

    // The first place the game beats, or the first free one. A place that exists but cannot be
    // read is passed over rather than overwritten.
    int32_t place = 0;
    for (int32_t r = 1; r <= 5 && place == 0; r++) {
        const std::string path = place_path(table, r);
        if (!file_exists(path)) {
            place = r;
            break;
        }
        File f(std::fopen(path.c_str(), "rb"));
        if (!f)
            continue;
        f.reset();
        uint32_t old_score = 0;
        int32_t old_height = 0;
        uint8_t name[8];
        if (!read_place(path, old_score, old_height, name))
            old_score = 0;   // a torn place file counts as a score of nothing
        if (score > old_score)
            place = r;
    }
    if (place == 0)
        return 0;

    // The new entry is copied whole before any place is touched: a failed copy leaves the table as it was.
    char source_name[24];
    std::snprintf(source_name, sizeof source_name, "replay%d", static_cast<int>(gameRecord.recordSlot));
    const std::string source = source_name;
    const std::string fresh = in_high_score_dir(NEW_PLACE_NAME);
    if (!is_complete_replay(source) || copy_file(source, fresh) != 1 || !is_complete_replay(fresh)) {
        std::remove(fresh.c_str());
        return 0;
    }

    // Shift down only as far as the first free place; only a full table drops its last entry.
    int32_t gap = 0;
    for (int32_t k = place; k <= 5; k++) {
        if (!file_exists(place_path(table, k))) {
            gap = k;
            break;
        }
    }
    Move moves[6];
    int done = 0;
    if (gap == 0) {
        moves[0] = {place_path(table, 5), in_high_score_dir(DROPPED_PLACE_NAME)};
        if (std::rename(moves[0].from.c_str(), moves[0].to.c_str()) != 0) {
            std::remove(fresh.c_str());
            return 0;
        }
        done = 1;
        gap = 5;
    }
    for (int32_t k = gap - 1; k >= place; k--) {
        moves[done] = {place_path(table, k), place_path(table, k + 1)};
        if (std::rename(moves[done].from.c_str(), moves[done].to.c_str()) != 0) {
            undo_moves(moves, done);
            std::remove(fresh.c_str());
            return 0;
        }
        done++;
    }
    if (std::rename(fresh.c_str(), place_path(table, place).c_str()) != 0) {
        undo_moves(moves, done);
        std::remove(fresh.c_str());
        return 0;
    }
    std::remove(in_high_score_dir(DROPPED_PLACE_NAME).c_str());
    menuCursor = place - 1;
    return 1;
}
