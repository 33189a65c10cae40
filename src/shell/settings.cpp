// The settings file: the game record's byte image, read at start-up and written at exit.
#include "shell/main_loop.h"
#include "shell/settings.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "audio/audio.h"
#include "core/files.h"
#include "core/world.h"
#include "replay/replay.h"
#include "shell/player_name.h"

const char* const SETTINGS_FILE_NAME = "Cliffhop.cfg";

namespace {

const char* const HIGH_SCORE_DIR = "HiScore";

constexpr int16_t VOLUME_MAX = 128;
constexpr int32_t RECORD_SLOTS = 10;
constexpr uint16_t EXHAUST_COLOUR_GROUPS = 8;
constexpr size_t PLAYER_NAME_MAX = 8;

// Set when the file was there but could not be read: it is not overwritten at exit.
bool leave_file_alone = false;

int player_name_usable(const char (&name)[12])
{
    const void* end = std::memchr(name, '\0', sizeof name);
    if (end == nullptr)
        return 0;
    size_t len = static_cast<size_t>(static_cast<const char*>(end) - name);
    if (len > PLAYER_NAME_MAX)
        return 0;
    for (size_t i = 0; i < len; i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c > 0x7e)
            return 0;
    }
    return 1;
}

// Several of these fields index fixed tables elsewhere (replay slots, colour groups, high-score
// tables), so a damaged or hand-edited file must not carry them out of range. Each bad field
// falls back to its own default; the good ones are kept exactly as read.
void repair_loaded_settings(GameRecord& r)
{
    GameRecord defaults;
    game_record_defaults(defaults);
    if (r.sfxVolume < 0 || r.sfxVolume > VOLUME_MAX)
        r.sfxVolume = defaults.sfxVolume;
    if (r.musicVolume < 0 || r.musicVolume > VOLUME_MAX)
        r.musicVolume = defaults.musicVolume;
    if (r.recordSlot < 0 || r.recordSlot >= RECORD_SLOTS)
        r.recordSlot = defaults.recordSlot;
    if (r.skill != SKILL_EASY && r.skill != SKILL_HARD)
        r.skill = defaults.skill;
    // 0 is what a record holds before its first game.
    if (r.gameMode < 0 || r.gameMode > GAME_MODE_ADRENALINE)
        r.gameMode = defaults.gameMode;
    if (r.exhaustColourGroup >= EXHAUST_COLOUR_GROUPS)
        r.exhaustColourGroup = defaults.exhaustColourGroup;
    if (!player_name_usable(r.playerName))
        std::memcpy(r.playerName, defaults.playerName, sizeof r.playerName);
}

}  // namespace

void load_settings()
{
    leave_file_alone = false;
    bool loaded = false;
    std::FILE* f = open_regular_file(SETTINGS_FILE_NAME);
    if (f != nullptr) {
        uint8_t bytes[GAME_RECORD_BYTES] = {};
        size_t n = std::fread(bytes, 1, sizeof bytes, f);
        loaded = std::ferror(f) == 0;
        std::fclose(f);
        if (loaded) {
            // A short file fills the fields it holds whole; the rest keep their defaults.
            game_record_defaults(world.gameRecord);
            game_record_from_bytes(world.gameRecord, bytes, game_record_whole_field_bytes(n));
            repair_loaded_settings(world.gameRecord);
        }
    }
    if (!loaded) {
        game_record_defaults(world.gameRecord);
        // A file that is there but cannot be read (no permission, a dangling link, a FIFO) still
        // holds the player's settings: the exit must not replace it with these defaults.
        struct stat st;
        if (::lstat(SETTINGS_FILE_NAME, &st) == 0) {
            leave_file_alone = true;
            std::printf("Couldn't read %s: playing with the default settings and leaving the file as it is.\n",
                        SETTINGS_FILE_NAME);
            std::fflush(stdout);
        }
    }
    default_blank_player_name(world.gameRecord);
    mkdir(HIGH_SCORE_DIR, 0777);
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    apply_sfx_volume(world.gameRecord.sfxVolume);
    apply_music_volume(world.gameRecord.musicVolume);
}

void save_settings()
{
    if (leave_file_alone)
        return;
    // A replay running at the exit holds the record with its own mode, skill and physics: the
    // file keeps the player's.
    GameRecordBytes bytes = game_record_to_bytes(player_settings_record(world));
    int err = write_file_safely(SETTINGS_FILE_NAME, bytes.data(), bytes.size());
    if (err != 0)
        report_save_problem(SETTINGS_FILE_NAME, err);
}
