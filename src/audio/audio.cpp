// Sound effects and music: what a world asks for, and the mixer playing what the world on the screen asked.
#include "audio/audio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <dirent.h>

#include "core/files.h"
#include "core/random.h"
#include "platform/sound.h"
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

namespace {

// The mixer's own state: what it plays, which is what the world on the screen asked for.
int32_t trackPlaying = -1;
bool humAsked = false;
bool humHeld = false;
bool humSounding = false;

const char* const MUSIC_DIR_FILE = "musicdir.cfg";
const char* const DEFAULT_MUSIC_DIR = "music";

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

bool music_wanted(const World& world)
{
    return world.gameRecord.musicVolume != 0 && music_track_count != 0;
}

void ask_track(World& world, int32_t track)
{
    stop_music(world);
    world.sound.track = track;
    world.sound.musicOn = true;
    world_event(world, WORLD_EVENT_MUSIC, track);
}

// --- the mixer ---

void sound_hum()
{
    const bool on = humAsked && !humHeld;
    if (on == humSounding)
        return;
    humSounding = on;
    if (!audioAvailable || !sound_loaded(SOUND_ENGINE))
        return;
    if (on)
        play_sound_on(SOUND_ENGINE, ENGINE_HUM_CHANNEL, -1);
    else
        halt_channel(ENGINE_HUM_CHANNEL);
}

void play_effect(int32_t id)
{
    if (!audioAvailable || id < 0 || id >= EFFECT_COUNT || !sound_loaded(id))
        return;
    play_sound_on(id, -1, 0);
}

void halt_track()
{
    trackPlaying = -1;
    if (audioAvailable && music_playing())
        halt_music();
}

void play_track(int32_t r)
{
    halt_track();
    if (!audioAvailable || r < 0 || r >= music_track_count || !load_music(music_list[static_cast<size_t>(r)]))
        return;
    trackPlaying = r;
    play_music_looping();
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

// --- what a world asks for ---

void engine_hum_update(World& world, bool thrusting)
{
    if (thrusting == world.sound.humOn)
        return;
    world.sound.humOn = thrusting;
    world_event(world, WORLD_EVENT_HUM, thrusting ? 1 : 0);
}

void play_random_music(World& world)
{
    // The pick is drawn whether or not anything will play: the looks that follow it in a game
    // (the landscapes' colours) must not depend on the audio being on or the music being heard.
    const int32_t r = effect_random_range(world.random, 0, std::max(music_track_count, 1) - 1);
    world.sound.menuMusicAsked = false;
    if (music_wanted(world))
        ask_track(world, r);
}

void play_next_music(World& world)
{
    // The player asked for other music: the next track, drawn from nothing, so that asking
    // changes no looks of the game in play (its replay never asks).
    if (!music_wanted(world))
        return;
    const int32_t track = world.sound.track;
    ask_track(world, track < 0 ? 0 : (track + 1) % music_track_count);
}

void keep_music_in_menus(World& world)
{
    if (world.sound.menuMusicAsked || !music_wanted(world))
        return;
    world.sound.menuMusicAsked = true;
    if (!world.sound.musicOn)
        play_next_music(world);
}

void stop_music(World& world)
{
    world.sound.musicOn = false;
    world_event(world, WORLD_EVENT_MUSIC_STOP);
}

void volumes_changed(World& world)
{
    world_event(world, WORLD_EVENT_VOLUMES);
}

// --- the mixer ---

std::string start_audio()
{
    audioAvailable = 1;
    trackPlaying = -1;
    humAsked = humHeld = humSounding = false;
    scan_music();
    const std::string notice = load_effects();
    if (audioAvailable) {
        // One channel more than the mixer's default, kept for the hum: the effects still have as
        // many free channels as they always had.
        set_mixing_channels(EFFECT_CHANNELS + 1, 1);
    }
    return notice;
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

std::string load_effects()
{
    for (int id = 0; id < EFFECT_COUNT; id++) {
        std::string path = std::string("sounds/") + effect_file_names[id];
        if (load_sound(id, path))
            continue;
        // One missing effect silences the whole run.
        audioAvailable = 0;
        return "Couldn't load: " + path + "\n";
    }
    return "";
}

void play_world_events(const World& world)
{
    for (int32_t i = 0; i < world.events.count; i++) {
        const WorldEvent& e = world.events.list[static_cast<size_t>(i)];
        switch (e.kind) {
        case WORLD_EVENT_SOUND:
            play_effect(e.value);
            break;
        case WORLD_EVENT_MUSIC:
            play_track(e.value);
            break;
        case WORLD_EVENT_MUSIC_STOP:
            halt_track();
            break;
        case WORLD_EVENT_HUM:
            humAsked = e.value != 0;
            sound_hum();
            break;
        case WORLD_EVENT_VOLUMES:
            apply_sfx_volume(world.gameRecord.sfxVolume);
            apply_music_volume(world.gameRecord.musicVolume);
            break;
        case WORLD_EVENT_QUIT:
            break;
        }
    }
}

void follow_world_sound(const World& world)
{
    humAsked = world.sound.humOn;
    sound_hum();
    if (!world.sound.musicOn)
        halt_track();
    else if (world.sound.track != trackPlaying)
        play_track(world.sound.track);
}

void silence_world_sound(World& world)
{
    world.sound.humOn = false;
    world.sound.musicOn = false;
    follow_world_sound(world);
}

void hold_engine_hum(bool held)
{
    humHeld = held;
    sound_hum();
}

bool engine_hum_sounding()
{
    return humSounding;
}

int32_t music_track_playing()
{
    return trackPlaying;
}

int32_t effect_mix_volume(int32_t sfxVolume)
{
    // The effects are made to peak near full scale, and the mixer clips every sum: an explosion
    // over the hum and a line's chime went past it at the higher settings. 6 dB of headroom keeps
    // such a pile-up whole; any setting above 0 still sounds.
    const int32_t v = std::clamp(sfxVolume, 0, 128);
    return (v + 1) / 2;
}

void apply_sfx_volume(int32_t sfxVolume)
{
    for (int id = 0; id < EFFECT_COUNT; id++)
        set_sound_volume(id, effect_mix_volume(sfxVolume));
}

void apply_music_volume(int32_t musicVolume)
{
    set_music_volume(musicVolume);
}

void stop_audio()
{
    humAsked = humHeld = humSounding = false;
    trackPlaying = -1;
    if (!audioAvailable)
        return;
    halt_channel(ENGINE_HUM_CHANNEL);
    if (music_playing())
        halt_music();
    free_music();
    free_sounds();
    close_audio_device();
}
