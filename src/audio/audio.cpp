// Sound effects and music: the nine effects, the music folder, random looping tracks and the two volumes.
#include "audio/audio.h"

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <SDL.h>

#include "core/files.h"
#include "core/game_record.h"
#include "core/random.h"
#include "render/present.h"
#include "render/surface.h"
#include "terrain/level_script.h"

int32_t audioAvailable = 0;
Mix_Chunk* effects[EFFECT_COUNT] = {};
// Walked by index: the id of an effect is its place in this table.
const char effect_file_names[EFFECT_COUNT][20] = {
    "engines.wav", "CrystalGlassA.wav", "expl1.wav", "gameover.wav", "beep1.wav",
    "beep3.wav",   "beep0.wav",         "beep2.wav", "expl2.wav",
};
std::vector<std::string> music_list;
int32_t music_track_count = 0;
Mix_Music* current_track = nullptr;
std::string audio_notice;
int32_t audioLogOn = 0;
std::vector<AudioLogEntry> audio_log;
int32_t engineHumOn = 0;

namespace {

const char* const MUSIC_DIR_FILE = "musicdir.cfg";
const char* const DEFAULT_MUSIC_DIR = "music";

void log_audio(int32_t kind, int32_t value)
{
    if (audioLogOn)
        audio_log.push_back({kind, value});
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The stream the current track plays from: the mixer reads it while the track plays, and it is
// closed once the track is released.
SDL_RWops* current_track_stream = nullptr;

void release_current_track()
{
    if (current_track != nullptr) {
        Mix_FreeMusic(current_track);
        current_track = nullptr;
    }
    if (current_track_stream != nullptr) {
        SDL_RWclose(current_track_stream);
        current_track_stream = nullptr;
    }
}

// What the mixer would tell from the name alone; the other formats it tells from their first bytes.
Mix_MusicType music_type_of(const std::string& path)
{
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : lower(path.substr(dot));
    if (ext == ".ogg")
        return MUS_OGG;
    if (ext == ".mp3")
        return MUS_MP3;
    return MUS_NONE;
}

std::string music_directory()
{
    std::FILE* f = open_regular_file(MUSIC_DIR_FILE);
    if (f == nullptr)
        return DEFAULT_MUSIC_DIR;
    std::string line;
    std::string dir;
    if (next_meaningful_line(line, MUSIC_PATH_MAX, f)) {
        size_t start = 0;
        while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start])))
            start++;
        size_t end = start;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
            end++;
        dir = line.substr(start, end - start);
    }
    std::fclose(f);
    if (dir.find('\0') != std::string::npos) {
        // A folder name cut at the byte would name another folder, or none.
        std::printf("%s names no usable folder (it holds a NUL byte): playing music from %s.\n", MUSIC_DIR_FILE,
                    DEFAULT_MUSIC_DIR);
        std::fflush(stdout);
        return DEFAULT_MUSIC_DIR;
    }
    return dir.empty() ? DEFAULT_MUSIC_DIR : dir;
}

}  // namespace

int is_music_file_name(const std::string& name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return 0;
    std::string ext = lower(name.substr(dot));
    return ext == ".it" || ext == ".xm" || ext == ".mod" || ext == ".mp3" || ext == ".ogg";
}

void start_audio()
{
    audioAvailable = 1;
    engineHumOn = 0;
    scan_music();
    load_effects();
    if (audioAvailable) {
        // One channel more than the mixer's default, kept for the hum: the effects still have as
        // many free channels as they always had.
        Mix_AllocateChannels(MIX_CHANNELS + 1);
        Mix_ReserveChannels(1);
    }
}

void engine_hum_update(int thrusting)
{
    const int32_t on = thrusting != 0 ? 1 : 0;
    if (on == engineHumOn)
        return;
    engineHumOn = on;
    if (!audioAvailable || effects[0] == nullptr)
        return;
    log_audio(AUDIO_LOG_HUM, on);
    if (on == 1)
        Mix_PlayChannelTimed(ENGINE_HUM_CHANNEL, effects[0], -1, -1);
    else
        Mix_HaltChannel(ENGINE_HUM_CHANNEL);
}

void scan_music()
{
    music_list.clear();
    music_track_count = 0;
    std::string dir = music_directory();
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr)
        return;
    while (music_track_count < MUSIC_TRACKS_MAX) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr)
            break;
        if (!is_music_file_name(entry->d_name))
            continue;
        std::string path = dir + "/" + entry->d_name;
        // A path cut to fit its slot would name some other file, or none: leave the track out.
        if (path.size() > static_cast<size_t>(MUSIC_PATH_MAX))
            continue;
        music_list.push_back(path);
        music_track_count++;
    }
    closedir(listing);
}

void load_effects()
{
    audio_notice.clear();
    for (int id = 0; id < EFFECT_COUNT; id++) {
        std::string path = std::string("sounds/") + effect_file_names[id];
        SDL_RWops* rw = open_regular_rw(path);
        effects[id] = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (effects[id] != nullptr)
            continue;
        // One missing effect silences the whole run; tell the player why, once.
        char text[300];
        std::snprintf(text, sizeof text, "Couldn't load: %s\n", path.c_str());
        audio_notice = text;
        if (screen != nullptr) {
            // The font has no glyph for the line end: drawn, it would show as a box.
            std::string shown = audio_notice.substr(0, audio_notice.size() - 1);
            draw_outlined_text(screen, shown, 0, 0, 255, 255, 255);
            present_frame();
        }
        SDL_Delay(2000);
        audioAvailable = 0;
        return;
    }
}

void play_sound(int id)
{
    if (!audioAvailable || id < 0 || id >= EFFECT_COUNT || effects[id] == nullptr)
        return;
    log_audio(AUDIO_LOG_EFFECT, id);
    Mix_PlayChannelTimed(-1, effects[id], 0, -1);
}

void play_random_music()
{
    if (!audioAvailable || gameRecord.musicVolume == 0 || music_track_count == 0)
        return;
    stop_music();
    int32_t r = effect_random_range(0, music_track_count - 1);
    release_current_track();
    // The track is opened here, and only when it is a regular file: the mixer then never waits on
    // a FIFO, and a file it cannot play is closed again here rather than left open by the mixer.
    const std::string& path = music_list[static_cast<size_t>(r)];
    SDL_RWops* rw = open_regular_rw(path);
    if (rw == nullptr)
        return;
    current_track = Mix_LoadMUSType_RW(rw, music_type_of(path), 0);
    if (current_track == nullptr) {
        SDL_RWclose(rw);
        return;
    }
    current_track_stream = rw;
    log_audio(AUDIO_LOG_MUSIC, r);
    Mix_PlayMusic(current_track, -1);
}

void stop_music()
{
    if (audioAvailable)
        log_audio(AUDIO_LOG_MUSIC_STOP, 0);
    if (audioAvailable && Mix_PlayingMusic())
        Mix_HaltMusic();
}

void apply_sfx_volume()
{
    for (Mix_Chunk* chunk : effects) {
        if (chunk != nullptr)
            Mix_VolumeChunk(chunk, gameRecord.sfxVolume);
    }
}

void apply_music_volume()
{
    Mix_VolumeMusic(gameRecord.musicVolume);
}

void stop_audio()
{
    engineHumOn = 0;
    if (!audioAvailable)
        return;
    Mix_HaltChannel(ENGINE_HUM_CHANNEL);
    if (Mix_PlayingMusic())
        Mix_HaltMusic();
    release_current_track();
    for (Mix_Chunk*& chunk : effects) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
    }
    Mix_CloseAudio();
}
