// The audio device, sound effects on mixing channels, and one streamed music track.
#pragma once
#include <string>

// Effects are held in numbered places; the game's effect ids are those numbers.
constexpr int SOUND_SLOTS = 16;
// The mixer's channels effects play on when no channel is named.
constexpr int SOUND_CHANNELS = 8;

// The device the game mixes for: 22050 Hz, 16-bit stereo, short buffers for a quick response.
bool open_audio_device();
void close_audio_device();
// `count` mixing channels, the first `reserved` of them kept for the game to name.
void set_mixing_channels(int count, int reserved);

// Reads a WAV file into the place; false (the place empty) when it cannot.
bool load_sound(int slot, const std::string& path);
bool sound_loaded(int slot);
void free_sounds();
// Plays the sound on `channel`, or on the first free unreserved channel when it is -1 (not at all
// when none is free), `loops` more times after the first (-1: until halted).
void play_sound_on(int slot, int channel, int loops);
void halt_channel(int channel);   // -1: every channel
void set_sound_volume(int slot, int volume);   // 0..128
int sound_volume(int slot);
// How many channels play (channel -1), or whether that one does; the sound a channel plays, or -1.
int channels_playing(int channel);
int channel_sound(int channel);
int mixing_channel_count();

// Opens the track (any that was open is closed); false when it is no file of a kind the mixer plays.
// The track is read from the file while it plays.
bool load_music(const std::string& path);
void free_music();
bool music_loaded();
void play_music_looping();
void halt_music();
bool music_playing();
void set_music_volume(int volume);   // 0..128
int music_volume();
// Whether the mixer can play the file as music (for the tests of the shipped tracks).
bool music_file_playable(const std::string& path);
