// Sound effects and music: what a world asks for, and the mixer playing what the world on the screen asked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/world.h"

constexpr int EFFECT_COUNT = 9;
// Effects play on the first free of this many channels, and not at all when every one is busy.
constexpr int EFFECT_CHANNELS = 8;
constexpr int MUSIC_TRACKS_MAX = 64;
constexpr int MUSIC_PATH_MAX = 255;

extern int32_t audioAvailable;
extern const char effect_file_names[EFFECT_COUNT][20];
// The music folder's tracks, listed once at start-up and sorted by name; a world's pick is an
// index into it.
extern std::vector<std::string> music_list;
extern int32_t music_track_count;

// The engine hum: "engines.wav" looping on a mixing channel of its own while the ship thrusts.
constexpr int ENGINE_HUM_CHANNEL = 0;

// --- what a world asks for: reported as its events, never played from here ---

// Once per frame with whether the ship thrusts in it; asks for the hum to start or stop on a change.
void engine_hum_update(World& world, bool thrusting);
// A game's track, drawn from the effect stream (one draw, whether or not anything will play).
void play_random_music(World& world);
// The next track of the list, for a player who asks for other music; draws nothing.
void play_next_music(World& world);
// Called every frame of the title and the menus: music there too, once asked for, at its volume.
void keep_music_in_menus(World& world);
void stop_music(World& world);
// The game record's volumes changed: the mixer is to take them.
void volumes_changed(World& world);

// --- the process's mixer, which plays for the world on the screen ---

// Lists the music and loads the effects; the notice of an effect that could not be loaded comes back.
std::string start_audio();
void scan_music();
// Loads the nine effects. On the first that cannot be loaded the audio goes off for the run, and
// the text of the notice the player is shown comes back (empty when every effect loaded).
std::string load_effects();
// Plays the frame's events of the world on the screen, in the order they were asked for.
void play_world_events(const World& world);
// Makes the hum and the music what the world has asked for, whatever the mixer was doing: for a
// world put in place of another (a seek, a replay started or left outside a frame).
void follow_world_sound(const World& world);
// The world's hum and music stopped, and the mixer with them: nothing goes on sounding (a tool
// between the games it plays).
void silence_world_sound(World& world);
// While held, the hum stays silent whatever is asked (a replay standing still); let go, it is
// what was last asked for.
void hold_engine_hum(bool held);
// Whether the hum sounds now, and the track the mixer plays (-1 none): for the tests.
bool engine_hum_sounding();
int32_t music_track_playing();
// The level the mixer plays the effects at for the player's SFX volume (0..128): half, for headroom.
int32_t effect_mix_volume(int32_t sfxVolume);
void apply_sfx_volume(int32_t sfxVolume);
void apply_music_volume(int32_t musicVolume);
void stop_audio();

// 1 when the name ends in a music extension (.it .xm .mod .mp3 .ogg, any case).
int is_music_file_name(const std::string& name);
