// The sound of a rendered replay: the game's effects and music, mixed offline in integers, the same every time.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio.h"

// 48 kHz is the rate every output codec takes, and 1200 samples make exactly one 25 ms frame.
constexpr int MIX_RATE = 48000;
constexpr int MIX_FRAME_SAMPLES = MIX_RATE / 40;
constexpr int MIX_CHANNELS_OUT = 2;

// Decodes any sound file libavformat reads (the game's WAV effects, its Ogg Vorbis music) to
// interleaved signed 16-bit stereo at MIX_RATE; a mono file plays on both sides at full level, as
// SDL_mixer plays it. False, with the reason, when the file cannot be read or decoded.
bool decode_sound_file(const std::string& path, std::vector<int16_t>& stereo, std::string& error);

struct MixVoice {
    int32_t effect;
    size_t at;   // next sample pair
};

struct SoundMix {
    std::array<std::vector<int16_t>, EFFECT_COUNT> effects;   // decoded, by effect id
    std::vector<std::vector<int16_t>> tracks;                 // decoded when first started, by music_list index
    std::vector<uint8_t> track_tried;
    std::vector<MixVoice> voices;
    int32_t track = -1;   // the music playing, or -1
    size_t track_at = 0;
    bool hum = false;     // the engine hum, looping on a channel of its own
    size_t hum_at = 0;
    int32_t sfx_volume = 0;     // 0..128, as SDL_mixer takes them
    int32_t music_volume = 0;
    std::vector<std::string> warnings;   // sounds that could not be decoded, for the tool to report
};

// A mix at the game's default volumes with every effect of "sounds/" decoded.
void mix_begin(SoundMix& mix);
// What the world asked for in one frame (its events), from the first sample of that frame on.
void mix_events(SoundMix& mix, const WorldEvents& events);
// The next frame of sound: MIX_FRAME_SAMPLES interleaved stereo pairs into out.
void mix_frame(SoundMix& mix, int16_t* out);
