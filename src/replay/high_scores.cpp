// High-score tables: five replay files per mode and skill in "HiScore/".
#include "replay/high_scores.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/game_modes.h"
#include "core/world.h"
#include "core/le_bytes.h"
#include "core/screen_state.h"
#include "replay/replay.h"

int32_t highScoreInsertStopAfter = -1;

const char* const HIGH_SCORE_DIR = "HiScore";

namespace {

// A new place is assembled here, complete, before any place of the table is touched. While it
// exists, an insert is under way: the next reader of the tables finishes it.
const char* const NEW_PLACE_NAME = "new.tmp";
// The entry that drops out of place 5 keeps this second name until the new entry is in.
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
    if (table < 0 || table >= TABLE_COUNT)
        table = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%s%s%02d", game_mode_info(table_mode(table))->tableLetters,
                  SKILL_LETTERS[table_skill(table)], static_cast<int>(place));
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

bool name_exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Score, height and name bytes of a place file; false when the file cannot give them.
bool read_place(const std::string& path, uint32_t& score, int32_t& height, uint8_t name[8])
{
    File f(open_regular_file(path));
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
    File f(open_regular_file(path));
    struct stat st;
    if (!f || ::fstat(::fileno(f.get()), &st) != 0)
        return false;
    long long size = static_cast<long long>(st.st_size);
    return size >= REPLAY_HEADER_BYTES + REPLAY_BLOCK_BYTES && (size - REPLAY_HEADER_BYTES) % REPLAY_BLOCK_BYTES == 0;
}

// The first place of the table that a game of this score takes: the first free one, or the first
// whose entry it beats. A place that exists but cannot be opened is passed over rather than
// overwritten. 0 when the game takes none.
int32_t place_taken(int32_t table, uint32_t score)
{
    for (int32_t r = 1; r <= 5; r++) {
        const std::string path = place_path(table, r);
        if (!file_exists(path))
            return r;
        File f(open_regular_file(path));
        if (!f)
            continue;
        f.reset();
        uint32_t old_score = 0;
        int32_t old_height = 0;
        uint8_t name[8];
        if (!read_place(path, old_score, old_height, name))
            old_score = 0;   // a torn place file counts as a score of nothing
        if (score > old_score)
            return r;
    }
    return 0;
}

// Counts the steps of an insert that change the files; true when the fault-injection hook says
// the insert is to stop here, as a kill would stop it.
int32_t insert_steps = 0;
bool stopped_after_step()
{
    insert_steps++;
    return highScoreInsertStopAfter >= 0 && insert_steps >= highScoreInsertStopAfter;
}

enum class Placed { Yes, Failed, Stopped };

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

// Moves the complete new entry into `place`, shifting the places below it down as far as the
// first free one; only a full table drops its place 5. Every step keeps every entry under some
// name: the dropped one is linked to its second name before anything overwrites it, the renames
// are atomic, and the new entry stays in its own file until its place is free.
Placed move_into_table(int32_t table, int32_t place)
{
    const std::string fresh = in_high_score_dir(NEW_PLACE_NAME);
    const std::string dropped = in_high_score_dir(DROPPED_PLACE_NAME);
    int32_t gap = 0;
    for (int32_t k = place; k <= 5; k++) {
        if (!file_exists(place_path(table, k))) {
            gap = k;
            break;
        }
    }
    Move moves[6];
    int done = 0;
    bool linked = false;
    if (gap == 0) {
        const std::string last = place_path(table, 5);
        ::unlink(dropped.c_str());
        linked = ::link(last.c_str(), dropped.c_str()) == 0;
        if (!linked) {
            // A file system without hard links: the entry moves to its second name instead.
            moves[0] = {last, dropped};
            if (std::rename(last.c_str(), dropped.c_str()) != 0)
                return Placed::Failed;
            done = 1;
        }
        gap = 5;
        if (stopped_after_step())
            return Placed::Stopped;
    }
    for (int32_t k = gap - 1; k >= place; k--) {
        moves[done] = {place_path(table, k), place_path(table, k + 1)};
        if (std::rename(moves[done].from.c_str(), moves[done].to.c_str()) != 0) {
            undo_moves(moves, done);
            if (linked)
                ::unlink(dropped.c_str());
            return Placed::Failed;
        }
        done++;
        if (stopped_after_step())
            return Placed::Stopped;
    }
    if (std::rename(fresh.c_str(), place_path(table, place).c_str()) != 0) {
        undo_moves(moves, done);
        if (linked)
            ::unlink(dropped.c_str());
        return Placed::Failed;
    }
    if (stopped_after_step())
        return Placed::Stopped;
    ::unlink(dropped.c_str());
    return Placed::Yes;
}

}  // namespace

std::string high_score_file_name(int32_t table, int32_t place)
{
    return table_file_name(table, place);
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

void high_scores_repair()
{
    const std::string fresh = in_high_score_dir(NEW_PLACE_NAME);
    const std::string dropped = in_high_score_dir(DROPPED_PLACE_NAME);
    if (name_exists(fresh)) {
        // A complete new entry means an insert was cut short after its copy: it is finished now,
        // into the table named by the entry's own header. A torn copy was never part of a table.
        ReplayHeader h{};
        const bool complete = is_complete_replay(fresh) && replay_load_header(fresh, h) && replay_header_playable(h);
        const int32_t table = complete ? table_index(h.gameMode, h.skill) : 0;
        const int32_t place = complete ? place_taken(table, h.score) : 0;
        if (place != 0) {
            move_into_table(table, place);
            sync_folder_of(fresh);
            return;
        }
        ::unlink(fresh.c_str());
        if (complete && name_exists(dropped) && !name_exists(place_path(table, 5))) {
            std::rename(dropped.c_str(), place_path(table, 5).c_str());
            return;
        }
    }
    // Without a new entry waiting, a dropped entry is one whose insert had finished.
    ::unlink(dropped.c_str());
}

void high_scores_load(World& world)
{
    high_scores_repair();
    for (int32_t r = 1; r <= 5; r++) {
        HighScoreEntry& e = world.menus.highScores[static_cast<size_t>(r - 1)];
        uint32_t score = 0;
        int32_t height = 0;
        uint8_t name[8];
        if (!read_place(place_path(world.menus.scoreTableIndex, r), score, height, name)) {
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
    File in(open_regular_file(source));
    if (!in)
        return 0;
    FILE* raw = create_fresh_file(target);
    if (raw == nullptr)
        return 0;
    int err = 0;
    char buffer[4096];
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        if (n > 0 && std::fwrite(buffer, 1, n, raw) != n) {
            err = errno != 0 ? errno : EIO;
            break;
        }
        if (n < sizeof buffer) {
            if (std::ferror(in.get()))
                err = errno != 0 ? errno : EIO;
            break;
        }
    }
    // On disk before any rename can make it part of a table.
    if (!close_synced(raw) && err == 0)
        err = errno;
    // The caller may want to say why.
    errno = err;
    return err == 0 ? 1 : 0;
}

int32_t high_score_place_for_game(World& world)
{
    const int32_t table = table_index(world.gameRecord.gameMode, world.gameRecord.skill);
    // A game that scored nothing has done nothing worth a place, even in an empty table.
    if (table < 0 || world.gameRecord.score <= 0)
        return 0;
    return place_taken(table, static_cast<uint32_t>(world.gameRecord.score));
}

int high_score_insert(World& world)
{
    const int32_t table = table_index(world.gameRecord.gameMode, world.gameRecord.skill);
    if (table < 0 || world.gameRecord.score <= 0)
        return 0;
    world.menus.scoreTableIndex = table;
    insert_steps = 0;
    // An insert cut short earlier is finished first, so this one starts from a whole table.
    high_scores_repair();

    const int32_t place = place_taken(table, static_cast<uint32_t>(world.gameRecord.score));
    if (place == 0)
        return 0;

    // The new entry is copied whole before any place is touched: a failed copy leaves the table as it was.
    const std::string source = replay_slot_name(world.gameRecord.recordSlot);
    const std::string fresh = in_high_score_dir(NEW_PLACE_NAME);
    if (!is_complete_replay(source))
        return 0;
    if (copy_file(source, fresh) != 1 || !is_complete_replay(fresh)) {
        const int err = errno != 0 ? errno : EIO;
        ::unlink(fresh.c_str());
        report_save_problem(place_path(table, place), err);
        return 0;
    }
    if (stopped_after_step())
        return 0;
    switch (move_into_table(table, place)) {
    case Placed::Yes:
        // The table the player is about to see is the one on the disk, power cut or not.
        if (!sync_folder_of(fresh))
            report_save_problem(place_path(table, place), errno);
        world.screen.menuCursor = place - 1;
        return 1;
    case Placed::Failed: {
        const int err = errno != 0 ? errno : EIO;
        ::unlink(fresh.c_str());
        report_save_problem(place_path(table, place), err);
        return 0;
    }
    case Placed::Stopped:
        return 0;
    }
    return 0;
}
