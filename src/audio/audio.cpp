// Sound effects and music: the nine effects, the music folder, random looping tracks and the two volumes.
#include "audio/audio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <dirent.h>

#include "core/files.h"
#include "core/random.h"
#include "core/world.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "render/surface.h"
#include "terrain/level_script.h"

static_assert(EFFECT_COUNT <= SOUND_SLOTS && EFFECT_CHANNELS == SOUND_CHANNELS, "the mixer holds every effect");

int32_t audioAvailable = 0;
// Walked by index: the id of an effect is its place in this table.
const char effect_file_names[EFFECT_COUNT][20] = {
    "engines.wav", "CrystalGlassA.wav", "expl1.wav", "gameover.wav", "beep1.wav",
    "beep3.wav",   "beep0.wav",         "beep2.wav", "expl2.wav",
};
std::vector<std::string> music_list;
int32_t music_track_count = 0;
int32_t currentTrack = -1;
std::string audio_notice;
int32_t audioLogOn = 0;
std::vector<AudioLogEntry> audio_log;
int32_t engineHumOn = 0;
int32_t soundHeld = 0;

namespace {

// 1 once the title or the menus have asked for music; a game's start asks anew.
int32_t menuMusicAsked = 0;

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
        set_mixing_channels(EFFECT_CHANNELS + 1, 1);
    }
}

void engine_hum_update(int thrusting)
{
    const int32_t on = thrusting != 0 ? 1 : 0;
    if (on == engineHumOn || soundHeld > 0)
        return;
    engineHumOn = on;
    if (!audioAvailable || !sound_loaded(0))
        return;
    log_audio(AUDIO_LOG_HUM, on);
    if (on == 1)
        play_sound_on(0, ENGINE_HUM_CHANNEL, -1);
    else
        halt_channel(ENGINE_HUM_CHANNEL);
}

void scan_music()
{
    music_list.clear();
    music_track_count = 0;
    std::string dir = music_directory();
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr)
        return;
    // Sorted by name: the track a game's seed picks is the same on every machine.
    std::vector<std::string> paths;
    for (;;) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr)
            break;
        if (!is_music_file_name(entry->d_name))
            continue;
        std::string path = dir + "/" + entry->d_name;
        // A path cut to fit its slot would name some other file, or none: leave the track out.
        if (path.size() > static_cast<size_t>(MUSIC_PATH_MAX))
            continue;
        paths.push_back(path);
    }
    closedir(listing);
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        if (music_track_count >= MUSIC_TRACKS_MAX)
            break;
        music_list.push_back(path);
        music_track_count++;
    }
}

void load_effects()
{
    audio_notice.clear();
    for (int id = 0; id < EFFECT_COUNT; id++) {
        std::string path = std::string("sounds/") + effect_file_names[id];
        if (load_sound(id, path))
            continue;
        // One missing effect silences the whole run; tell the player why, once.
        char text[300];
        std::snprintf(text, sizeof text, "Couldn't load: %s\n", path.c_str());
        audio_notice = text;
        if (!picture_empty(screen)) {
            // The font has no glyph for the line end: drawn, it would show as a box.
            std::string shown = audio_notice.substr(0, audio_notice.size() - 1);
            draw_outlined_text(screen, shown, 0, 0, 255, 255, 255);
            present_frame(screen);
        }
        sleep_ms(2000);
        audioAvailable = 0;
        return;
    }
}

void play_sound(int id)
{
    if (!audioAvailable || id < 0 || id >= EFFECT_COUNT || !sound_loaded(id) || soundHeld > 0)
        return;
    log_audio(AUDIO_LOG_EFFECT, id);
    play_sound_on(id, -1, 0);
}

static void play_track(int32_t r)
{
    currentTrack = -1;
    if (!load_music(music_list[static_cast<size_t>(r)]))
        return;
    currentTrack = r;
    log_audio(AUDIO_LOG_MUSIC, r);
    play_music_looping();
}

void play_random_music()
{
    // The pick is drawn whether or not anything will play: the looks that follow it in a game
    // (the landscapes' colours) must not depend on the audio being on or the music being heard.
    int32_t r = effect_random_range(0, std::max(music_track_count, 1) - 1);
    menuMusicAsked = 0;
    if (!audioAvailable || gameRecord.musicVolume == 0 || music_track_count == 0 || soundHeld > 0)
        return;
    stop_music();
    play_track(r);
}

void play_next_music()
{
    // The player asked for other music: the next track, drawn from nothing, so that asking
    // changes no looks of the game in play (its replay never asks).
    if (!audioAvailable || gameRecord.musicVolume == 0 || music_track_count == 0 || soundHeld > 0)
        return;
    stop_music();
    play_track(currentTrack < 0 ? 0 : (currentTrack + 1) % music_track_count);
}

void keep_music_in_menus()
{
    if (menuMusicAsked != 0 || !audioAvailable || gameRecord.musicVolume == 0 || music_track_count == 0)
        return;
    menuMusicAsked = 1;
    if (!music_playing())
        play_next_music();
}

void stop_music()
{
    if (soundHeld > 0)
        return;
    if (audioAvailable)
        log_audio(AUDIO_LOG_MUSIC_STOP, 0);
    if (audioAvailable && music_playing())
        halt_music();
}

int32_t effect_mix_volume(int32_t sfxVolume)
{
    // The effects are made to peak near full scale, and the mixer clips every sum: an explosion
    // over the hum and a line's chime went past it at the higher settings. 6 dB of headroom keeps
    // such a pile-up whole; any setting above 0 still sounds.
    const int32_t v = std::clamp(sfxVolume, 0, 128);
    return (v + 1) / 2;
}

void apply_sfx_volume()
{
    for (int id = 0; id < EFFECT_COUNT; id++)
        set_sound_volume(id, effect_mix_volume(gameRecord.sfxVolume));
}

void apply_music_volume()
{
    set_music_volume(gameRecord.musicVolume);
}

void stop_audio()
{
    engineHumOn = 0;
    if (!audioAvailable)
        return;
    halt_channel(ENGINE_HUM_CHANNEL);
    if (music_playing())
        halt_music();
    free_music();
    currentTrack = -1;
    free_sounds();
    close_audio_device();
}
