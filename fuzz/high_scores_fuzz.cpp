// Fuzz target: any bytes in the five files of a high-score table (and in the names an insert works
// under), the page loaded and drawn, and a finished game inserted, stopped after any of its steps
// as a kill would stop it. Whatever the files held, the table afterwards has lost no entry.
//
// Input: one byte choosing where the insert stops (0: nowhere), then seven files, each a 16-bit
// little-endian length (0xFFFF: no such file) and its bytes: places 1 to 5, "new.tmp" and
// "drop.tmp"; the rest of the input is the finished recording of the game.
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"

#include "core/game_record.h"
#include "core/screen_state.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

const char* const NAMES[7] = {"cle01", "cle02", "cle03", "cle04", "cle05", "new.tmp", "drop.tmp"};

// The five places as the files hold them; a free place is absent.
std::vector<std::string> places()
{
    std::vector<std::string> held;
    for (int r = 0; r < 5; r++) {
        const std::string path = std::string("HiScore/") + NAMES[r];
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0)
            held.push_back(fuzz_read_file(path));
    }
    std::sort(held.begin(), held.end());
    return held;
}

long count_of(const std::vector<std::string>& entries, const std::string& e)
{
    return static_cast<long>(std::count(entries.begin(), entries.end(), e));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reset_between_inputs();
    for (const char* name : NAMES)
        ::unlink((std::string("HiScore/") + name).c_str());
    size_t at = 0;
    const int stop = size > 0 ? data[at++] % 10 : 0;
    for (const char* name : NAMES) {
        if (at + 2 > size)
            break;
        size_t length = static_cast<size_t>(data[at] | data[at + 1] << 8);
        at += 2;
        if (length == 0xFFFF)
            continue;
        length = std::min(length, size - at);
        fuzz_write_file(std::string("HiScore/") + name, data + at, length);
        at += length;
    }
    std::string recording(reinterpret_cast<const char*>(data + at), size - at);
    // A recording always names the mode and skill of the game that made it: Classic, Easy.
    if (recording.size() >= 32)
        recording.replace(24, 8, std::string("\x01\0\0\0\0\0\0\0", 8));
    fuzz_write_file("replay0", recording);

    // The page, after the repair of whatever an earlier insert left.
    world.menus.scoreTableIndex = 0;
    high_scores_load(world);
    world.screen.screenState = SCREEN_HIGH_SCORES;
    world.screen.menuPage = SCREEN_HIGH_SCORES;
    draw_screen();
    const std::vector<std::string> before = places();
    const bool was_full = before.size() == 5;
    std::string last_place;
    if (was_full)
        last_place = fuzz_read_file("HiScore/cle05");

    // The game just finished, with the score its recording carries.
    ReplayHeader h{};
    world.gameRecord.gameMode = GAME_MODE_CLASSIC;
    world.gameRecord.skill = SKILL_EASY;
    world.gameRecord.recordSlot = 0;
    world.gameRecord.score = replay_load_header("replay0", h) ? static_cast<int32_t>(h.score) : 0;
    highScoreInsertStopAfter = stop == 0 ? -1 : stop;
    const int inserted = high_score_insert(world);
    highScoreInsertStopAfter = -1;
    struct stat st;
    const bool copied = inserted == 1 || ::lstat("HiScore/new.tmp", &st) == 0 ||
                        count_of(places(), recording) > count_of(before, recording);

    // The next reader finds the table whole: every entry it held, the new one once copied, and
    // only the last place of a full table dropped for it.
    high_scores_load(world);
    draw_screen();
    std::vector<std::string> expected = before;
    if (copied) {
        if (was_full)
            expected.erase(std::find(expected.begin(), expected.end(), last_place));
        expected.push_back(recording);
        std::sort(expected.begin(), expected.end());
    }
    if (places() != expected)
        fuzz_fail("an insert lost an entry of the table or did not keep the new one");
    if (::lstat("HiScore/new.tmp", &st) == 0 || ::lstat("HiScore/drop.tmp", &st) == 0)
        fuzz_fail("an insert left its working files behind");
    world.screen.screenState = SCREEN_MAIN_MENU;
    return 0;
}
