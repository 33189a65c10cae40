// The offline sound mix of a rendered replay: effects in their frames, music looping, volumes, channels.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "mix.h"

namespace {

// Builds an interleaved stereo buffer of the given number of pairs, left sample before right. With
// zero pairs it is empty.
std::vector<int16_t> constant(size_t pairs, int16_t left, int16_t right)
{
    std::vector<int16_t> s;
    for (size_t i = 0; i < pairs; i++) {
        s.push_back(left);
        s.push_back(right);
    }
    return s;
}

// The events are copied into the frame's list, counted as they go, and handed to mix_events before
// mix_frame, so a sound started here is heard in this same frame's output.
std::vector<int16_t> next_frame(SoundMix& mix, const std::vector<WorldEvent>& events = {})
{
    std::vector<int16_t> out(MIX_FRAME_SAMPLES * MIX_CHANNELS_OUT);
    WorldEvents frame;
    for (const WorldEvent& e : events)
        frame.list[static_cast<size_t>(frame.count++)] = e;
    mix_events(mix, frame);
    mix_frame(mix, out.data());
    return out;
}

// Both volumes at 64 halve every sample in these tests' expectations: an effect sample of 1001
// becomes 500, and a ramp step of 2 becomes 1.
SoundMix quiet_mix()
{
    SoundMix mix;
    mix.sfx_volume = 64;
    mix.music_volume = 64;
    return mix;
}

// Builds a 16-bit PCM wave file at 22050 Hz in memory, as a 44-byte header followed by the
// samples. The le helper writes v low byte first over the given number of bytes. For mono and
// 22050 samples, the data chunk is 44100 bytes and the RIFF size is 44136.
std::string wave_file(int channels, const std::vector<int16_t>& samples)
{
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; i++)
            s += static_cast<char>(v >> (8 * i) & 0xFF);
        return s;
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::string w = "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(static_cast<uint32_t>(channels), 2) +
                    le(22050, 4) + le(22050u * 2u * static_cast<uint32_t>(channels), 4) +
                    le(2u * static_cast<uint32_t>(channels), 2) + le(16, 2) + "data" + le(data, 4);
    // The cast to uint16_t keeps a negative sample's two's-complement bits, so -3000 is written as
    // 0x48 then 0xF4.
    for (int16_t s : samples)
        w += le(static_cast<uint16_t>(s), 2);
    return w;
}

}  // namespace

TEST(SoundMixing, AnEffectStartsWithItsFrameAtHalfVolumeAndEndsWithItsSamples)
{
    SoundMix mix = quiet_mix();
    // Effect 4 is one frame plus 300 pairs long, so once started it runs into a second frame. A
    // stored effect makes no sound until an event starts it, hence the silent first frame.
    mix.effects[4] = constant(MIX_FRAME_SAMPLES + 300, 1001, -1001);
    EXPECT_EQ(next_frame(mix), constant(MIX_FRAME_SAMPLES, 0, 0));
    // 1001 * 64 / 128 is 500.5: SDL_mixer truncates toward zero, on both sides of zero.
    EXPECT_EQ(next_frame(mix, {{WORLD_EVENT_SOUND, 4}}), constant(MIX_FRAME_SAMPLES, 500, -500));
    // The second frame holds the last 300 pairs at half volume, then zeros. resize counts int16
    // values, which is two per pair.
    std::vector<int16_t> tail = constant(300, 500, -500);
    tail.resize(MIX_FRAME_SAMPLES * 2, 0);
    EXPECT_EQ(next_frame(mix), tail);
    // A voice whose samples are used up is removed, so the frame after it is silent.
    EXPECT_TRUE(mix.voices.empty());
    EXPECT_EQ(next_frame(mix), constant(MIX_FRAME_SAMPLES, 0, 0));
}

TEST(SoundMixing, EightChannelsAtMostAndTheSumIsClipped)
{
    struct Case {
        int starts;
        int32_t volume;
        int16_t sample;
        int16_t expected;
    };
    // Three voices at 64 each add 500, for 1500. Nine starts leave eight voices, for 8 × 500 =
    // 4000. Eight voices at full volume sum far past the range and are clipped to its ends. Volume
    // 0 silences the voices.
    const Case cases[] = {
        {3, 64, 1000, 1500},
        {9, 64, 1000, 4000},          // the ninth finds every channel busy and is not played
        {8, 128, 32767, 32767},
        {8, 128, -32768, -32768},
        {2, 0, 32767, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.starts) + " starts at volume " + std::to_string(c.volume));
        SoundMix mix = quiet_mix();
        mix.sfx_volume = c.volume;
        // The effect is five frames long, so no voice ends inside the checked frame.
        mix.effects[1] = constant(5 * MIX_FRAME_SAMPLES, c.sample, c.sample);
        const std::vector<WorldEvent> starts(static_cast<size_t>(c.starts), WorldEvent{WORLD_EVENT_SOUND, 1});
        EXPECT_EQ(next_frame(mix, starts), constant(MIX_FRAME_SAMPLES, c.expected, c.expected));
        EXPECT_LE(mix.voices.size(), 8u);
    }
}

TEST(SoundMixing, MusicLoopsUntilStoppedAndStartsAgainFromItsBeginning)
{
    SoundMix mix = quiet_mix();
    // The ramp is 1000 pairs of 2i and -2i, which volume 64 halves to i and -i. expected_from
    // takes positions modulo 1000, so it follows the track round its loop.
    std::vector<int16_t> ramp;
    for (int i = 0; i < 1000; i++) {
        ramp.push_back(static_cast<int16_t>(2 * i));
        ramp.push_back(static_cast<int16_t>(-2 * i));
    }
    mix.tracks = {ramp};
    mix.track_tried = {1};
    // Ten pairs of 100 at half volume add 50 to the music's first ten pairs, which are the frame's
    // first twenty values.
    mix.effects[2] = constant(10, 100, 100);
    const auto expected_from = [&](int first) {
        std::vector<int16_t> e;
        for (int i = 0; i < MIX_FRAME_SAMPLES; i++) {
            const int at = (first + i) % 1000;
            e.push_back(static_cast<int16_t>(at));
            e.push_back(static_cast<int16_t>(-at));
        }
        return e;
    };
    std::vector<int16_t> first = expected_from(0);
    for (int i = 0; i < 20; i++)
        first[static_cast<size_t>(i)] = static_cast<int16_t>(first[static_cast<size_t>(i)] + 50);
    EXPECT_EQ(next_frame(mix, {{WORLD_EVENT_MUSIC, 0}, {WORLD_EVENT_SOUND, 2}}), first);
    // The music carries on at pair MIX_FRAME_SAMPLES of the loop, where the first frame stopped.
    EXPECT_EQ(next_frame(mix), expected_from(MIX_FRAME_SAMPLES));
    EXPECT_EQ(next_frame(mix, {{WORLD_EVENT_MUSIC_STOP, 0}}), constant(MIX_FRAME_SAMPLES, 0, 0));
    // Ids the mix does not know are no sound at all.
    EXPECT_EQ(next_frame(mix, {{WORLD_EVENT_MUSIC, 7}, {WORLD_EVENT_SOUND, EFFECT_COUNT}, {WORLD_EVENT_SOUND, -1}}),
              constant(MIX_FRAME_SAMPLES, 0, 0));
    // A stop and a start in one frame play the track again from pair 0.
    EXPECT_EQ(next_frame(mix, {{WORLD_EVENT_MUSIC_STOP, 0}, {WORLD_EVENT_MUSIC, 0}}), expected_from(0));
}

TEST(SoundDecoding, FilesComeOutAsStereoAt48kHz)
{
    TempWorkDir work(false);
    // One second of mono at 22050 Hz should come out as about 48000 pairs. The 2205 stereo pairs
    // below make a tenth of a second, or about 4800 pairs.
    write_file("mono.wav", wave_file(1, std::vector<int16_t>(22050, 1000)));
    std::vector<int16_t> lr;
    for (int i = 0; i < 2205; i++) {
        lr.push_back(3000);
        lr.push_back(-3000);
    }
    write_file("stereo.wav", wave_file(2, lr));
    write_file("noise.wav", "RIFF nothing like a wave");
    struct Case {
        const char* file;
        bool ok;
        size_t pairs;
        int16_t left, right;   // in the middle, where the resampler's edges are far
    };
    const Case cases[] = {
        {"mono.wav", true, 48000, 1000, 1000},   // both sides at full level, as SDL_mixer plays it
        {"stereo.wav", true, 4800, 3000, -3000},
        {"noise.wav", false, 0, 0, 0},
        {"missing.wav", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<int16_t> s;
        std::string error;
        ASSERT_EQ(decode_sound_file(c.file, s, error), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_NEAR(static_cast<double>(s.size() / 2), static_cast<double>(c.pairs), 64.0);
        // This is an even index about half way in, so it points at a left sample; for 96000 values
        // it is 48000.
        const size_t middle = s.size() / 4 * 2;
        EXPECT_NEAR(s[middle], c.left, 3);
        EXPECT_NEAR(s[middle + 1], c.right, 3);
    }
}

TEST(SoundDecoding, TheGamesEffectsAllDecodeAndTheMixTakesTheDefaultVolumes)
{
    TempWorkDir work;
    SoundMix mix;
    mix_begin(mix);
    EXPECT_TRUE(mix.warnings.empty());
    // Effects take the value effect_mix_volume derives from 64, while music takes 64 unchanged.
    EXPECT_EQ(mix.sfx_volume, effect_mix_volume(64));
    EXPECT_EQ(mix.music_volume, 64);
    for (int id = 0; id < EFFECT_COUNT; id++) {
        // The expected length treats each file as 16-bit samples behind a 44-byte header, scaled
        // by 48000/22050.
        const long wav_samples = (file_size(std::string("sounds/") + effect_file_names[id]) - 44) / 2;
        EXPECT_NEAR(static_cast<double>(mix.effects[static_cast<size_t>(id)].size() / 2), wav_samples * 48000.0 / 22050.0,
                    64.0)
            << effect_file_names[id];
    }
}

TEST(SoundMixing, TheEngineHumLoopsOnAChannelOfItsOwnUntilItStops)
{
    SoundMix mix = quiet_mix();
    std::vector<int16_t> hum;
    for (int i = 0; i < 700; i++) {
        hum.push_back(static_cast<int16_t>(2 * i));
        hum.push_back(static_cast<int16_t>(2 * i));
    }
    mix.effects[0] = hum;
    // Effect 1 is three frames of silence, so its voices fill all eight effect channels without
    // adding to the sum.
    mix.effects[1] = constant(3 * MIX_FRAME_SAMPLES, 0, 0);
    const auto hum_from = [&](int first) {
        std::vector<int16_t> e;
        for (int i = 0; i < MIX_FRAME_SAMPLES; i++) {
            const int16_t v = static_cast<int16_t>((first + i) % 700);
            e.push_back(v);
            e.push_back(v);
        }
        return e;
    };
    // Eight effects take every effect channel, and the hum still sounds beside them.
    std::vector<WorldEvent> starts(8, WorldEvent{WORLD_EVENT_SOUND, 1});
    starts.push_back({WORLD_EVENT_HUM, 1});
    EXPECT_EQ(next_frame(mix, starts), hum_from(0));
    // These are the eight effect voices; the hum is not counted among them.
    EXPECT_EQ(mix.voices.size(), 8u);
    EXPECT_EQ(next_frame(mix), hum_from(MIX_FRAME_SAMPLES));
    EXPECT_EQ(next_frame(mix, {{WORLD_EVENT_HUM, 0}}), constant(MIX_FRAME_SAMPLES, 0, 0));
    // Started again, it plays from its beginning.
    EXPECT_EQ(next_frame(mix, {{WORLD_EVENT_HUM, 1}}), hum_from(0));
}

// Effects over the hum at high settings: a ship lost as a line's chime sounds at the setting a
// player found clipping (109), and a ship lost at the loudest. With the mixer's headroom no sample
// reaches full scale; at the settings themselves, unscaled, many would.
TEST(SoundMixing, EffectsPiledUpAtHighSettingsStayBelowFullScale)
{
    TempWorkDir work;
    // Counts samples at either end of the range over 80 frames, with the hum on, no music (track
    // -1), and the effects started in frame 0 only.
    const auto full_scale_samples = [](int32_t volume, const std::vector<int>& effects) {
        SoundMix mix;
        mix_begin(mix);
        EXPECT_TRUE(mix.warnings.empty());
        mix.sfx_volume = volume;
        mix.track = -1;
        mix.hum = true;
        std::vector<WorldEvent> starts;
        for (int id : effects)
            starts.push_back({WORLD_EVENT_SOUND, id});
        long clipped = 0;
        for (int f = 0; f < 80; f++) {
            for (int16_t v : next_frame(mix, f == 0 ? starts : std::vector<WorldEvent>{}))
                clipped += v == 32767 || v == -32768;
        }
        return clipped;
    };
    struct Case {
        int32_t setting;
        std::vector<int> effects;
    };
    for (const Case& c : {Case{109, {2, 1}}, Case{128, {2}}}) {
        SCOPED_TRACE("SFX " + std::to_string(c.setting));
        EXPECT_GT(full_scale_samples(c.setting, c.effects), 100) << "loud enough to show the headroom's worth";
        // Passing the setting through effect_mix_volume must leave no sample at full scale, where
        // the raw setting gave more than 100.
        EXPECT_EQ(full_scale_samples(effect_mix_volume(c.setting), c.effects), 0);
    }
    // Setting 0 stays silent and setting 1 still sounds.
    EXPECT_EQ(effect_mix_volume(0), 0);
    EXPECT_EQ(effect_mix_volume(1), 1);
}
