// Sound effects and music.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int EFFECT_COUNT = 9;
// Effects play on the first free of this many channels, and not at all when every one is busy.
constexpr int EFFECT_CHANNELS = 8;
constexpr int MUSIC_TRACKS_MAX = 64;
constexpr int MUSIC_PATH_MAX = 255;

extern int32_t audioAvailable;
extern const char effect_file_names[EFFECT_COUNT][20];
extern std::vector<std::string> music_list;
extern int32_t music_track_count;
// The text of the missing-effect notice shown at start-up; empty when every effect loaded.
extern std::string audio_notice;

// The engine hum: "engines.wav" looping on a mixing channel of its own while the ship thrusts.
constexpr int ENGINE_HUM_CHANNEL = 0;
// The index in music_list of the track playing, or -1.
extern int32_t currentTrack;
// 1 while the ship thrusts and the hum sounds (or would: it is kept with the audio off too).
extern int32_t engineHumOn;
// Once per frame with whether the ship thrusts in it; starts or stops the hum on a change.
void engine_hum_update(int thrusting);

// Above 0 while the game runs frames nobody hears (a replay seeking, the ghost's world): effects,
// the hum and the starts and stops of music stay silent and unlogged, but a music choice still
// takes its number from the effect stream, exactly as a heard frame does.
extern int32_t soundHeld;

void start_audio();
void scan_music();
void load_effects();
void play_sound(int id);
// A game's track, drawn from the effect stream (one draw, heard or not).
void play_random_music();
// The next track of the list, for a player who asks for other music; draws nothing.
void play_next_music();
// Called every frame of the title and the menus: music there too, once asked for, at its volume.
void keep_music_in_menus();
void stop_music();
// The level the mixer plays the effects at for the player's SFX volume (0..128): half, for headroom.
int32_t effect_mix_volume(int32_t sfxVolume);
void apply_sfx_volume();
void apply_music_volume();
void stop_audio();

// What the game starts, frame by frame, for the replay tool's sound track: while audioLogOn is 1,
// every effect played and every start or stop of music is appended to audio_log, which the tool
// reads and clears each frame. Logging changes nothing the game does. The engine hum logs its start
// and its stop, so the tool can loop it for as long as it plays.
constexpr int32_t AUDIO_LOG_EFFECT = 1;       // value: the effect id
constexpr int32_t AUDIO_LOG_MUSIC = 2;        // value: the index in music_list of the track started
constexpr int32_t AUDIO_LOG_MUSIC_STOP = 3;   // value: 0
constexpr int32_t AUDIO_LOG_HUM = 4;          // value: 1 the engine hum starts, 0 it stops
struct AudioLogEntry {
    int32_t kind;
    int32_t value;
};
extern int32_t audioLogOn;
extern std::vector<AudioLogEntry> audio_log;

// 1 when the name ends in a music extension (.it .xm .mod .mp3 .ogg, any case).
int is_music_file_name(const std::string& name);
