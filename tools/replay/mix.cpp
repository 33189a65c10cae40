// The sound of a rendered replay: the game's effects and music, mixed offline in integers, the same every time.
#include "mix.h"

#include <algorithm>

#include "av.h"
#include "core/game_record.h"

namespace {

// Appends what the resampler has for the frame (or, with no frame, what it still holds).
bool resample_into(SwrContext* swr, const AVFrame* frame, int channels, std::vector<int16_t>& out)
{
    const int in_samples = frame != nullptr ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(swr, in_samples);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(room) * static_cast<size_t>(channels));
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + start);
    const uint8_t** src = frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr;
    const int made = swr_convert(swr, &dst, room, src, in_samples);
    if (made < 0)
        return false;
    out.resize(start + static_cast<size_t>(made) * static_cast<size_t>(channels));
    return true;
}

// Hands the decoder's frames to the resampler until it wants more input.
bool drain_decoder(AVCodecContext* decoder, AVFrame* frame, SwrContext* swr, int channels, std::vector<int16_t>& out)
{
    for (;;) {
        int got = avcodec_receive_frame(decoder, frame);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return false;
        bool ok = resample_into(swr, frame, channels, out);
        av_frame_unref(frame);
        if (!ok)
            return false;
    }
}

void load_effect(SoundMix& mix, int id)
{
    std::string error;
    const std::string path = std::string("sounds/") + effect_file_names[id];
    if (!decode_sound_file(path, mix.effects[static_cast<size_t>(id)], error))
        mix.warnings.push_back(path + ": " + error);
}

int16_t clip(int32_t v)
{
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

}  // namespace

bool decode_sound_file(const std::string& path, std::vector<int16_t>& stereo, std::string& error)
{
    stereo.clear();
    AVDictionary* options = nullptr;
    av_only_files(&options);
    AVFormatContext* opened = nullptr;
    int code = avformat_open_input(&opened, av_file_url(path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (code < 0) {
        error = av_error_text(code);
        return false;
    }
    AvInput input(opened);
    if ((code = avformat_find_stream_info(input.get(), nullptr)) < 0) {
        error = av_error_text(code);
        return false;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr) {
        error = "no sound in it";
        return false;
    }
    AvCodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) < 0 ||
        (code = avcodec_open2(decoder.get(), codec, nullptr)) < 0) {
        error = "cannot decode it";
        return false;
    }

    // A mono file keeps one channel through the resampler (which would lower a centre channel by
    // 3 dB on the way to stereo) and is doubled afterwards.
    const bool mono = decoder->ch_layout.nb_channels == 1;
    const int channels = mono ? 1 : 2;
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, channels);
    SwrContext* made = nullptr;
    if (swr_alloc_set_opts2(&made, &out_layout, AV_SAMPLE_FMT_S16, MIX_RATE, &decoder->ch_layout,
                            decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0) {
        error = "cannot resample it";
        return false;
    }
    Swr swr(made);
    if (swr_init(swr.get()) < 0) {
        error = "cannot resample it";
        return false;
    }

    std::vector<int16_t> samples;
    AvPacket packet(av_packet_alloc());
    AvFrame frame(av_frame_alloc());
    bool ok = packet && frame;
    while (ok && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream)
            ok = avcodec_send_packet(decoder.get(), packet.get()) >= 0 &&
                 drain_decoder(decoder.get(), frame.get(), swr.get(), channels, samples);
        av_packet_unref(packet.get());
    }
    ok = ok && avcodec_send_packet(decoder.get(), nullptr) >= 0 &&
         drain_decoder(decoder.get(), frame.get(), swr.get(), channels, samples) &&
         resample_into(swr.get(), nullptr, channels, samples);
    if (!ok) {
        error = "damaged sound data";
        return false;
    }
    if (mono) {
        stereo.resize(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); i++)
            stereo[2 * i] = stereo[2 * i + 1] = samples[i];
    } else {
        stereo = std::move(samples);
    }
    return true;
}

void mix_begin(SoundMix& mix)
{
    mix = SoundMix{};
    GameRecord defaults{};
    game_record_defaults(defaults);
    mix.sfx_volume = effect_mix_volume(defaults.sfxVolume);
    mix.music_volume = defaults.musicVolume;
    for (int id = 0; id < EFFECT_COUNT; id++)
        load_effect(mix, id);
    mix.tracks.resize(music_list.size());
    mix.track_tried.resize(music_list.size());
}

void mix_events(SoundMix& mix, const WorldEvents& events)
{
    for (int32_t i = 0; i < events.count; i++) {
        const WorldEvent& e = events.list[static_cast<size_t>(i)];
        if (e.kind == WORLD_EVENT_SOUND && e.value >= 0 && e.value < EFFECT_COUNT) {
            // The game plays effects on the first free one of SDL_mixer's channels, and not at all
            // when every channel is busy.
            if (mix.voices.size() < EFFECT_CHANNELS)
                mix.voices.push_back({e.value, 0});
        } else if (e.kind == WORLD_EVENT_MUSIC && e.value >= 0 && static_cast<size_t>(e.value) < mix.tracks.size()) {
            const size_t t = static_cast<size_t>(e.value);
            if (!mix.track_tried[t]) {
                mix.track_tried[t] = 1;
                std::string error;
                if (!decode_sound_file(music_list[t], mix.tracks[t], error))
                    mix.warnings.push_back(music_list[t] + ": " + error);
            }
            mix.track = e.value;
            mix.track_at = 0;
        } else if (e.kind == WORLD_EVENT_MUSIC_STOP) {
            mix.track = -1;
        } else if (e.kind == WORLD_EVENT_HUM) {
            // The hum has a channel of its own, so it never takes one of the effects' eight; each
            // start plays it from its beginning, as the game's mixer does.
            mix.hum = e.value != 0;
            mix.hum_at = 0;
        }
    }
}

void mix_frame(SoundMix& mix, int16_t* out)
{
    // SDL_mixer's rule for each source: sample * volume / 128, truncated toward zero. The sum is
    // clipped once at the end, so no order of voices can make a difference.
    std::array<int32_t, MIX_FRAME_SAMPLES * MIX_CHANNELS_OUT> sum{};
    if (mix.track >= 0) {
        const std::vector<int16_t>& music = mix.tracks[static_cast<size_t>(mix.track)];
        const size_t pairs = music.size() / 2;
        for (int i = 0; i < MIX_FRAME_SAMPLES && pairs > 0; i++) {
            if (mix.track_at >= pairs)
                mix.track_at = 0;   // the game loops its music for ever
            for (int c = 0; c < MIX_CHANNELS_OUT; c++)
                sum[static_cast<size_t>(2 * i + c)] += music[2 * mix.track_at + static_cast<size_t>(c)] * mix.music_volume / 128;
            mix.track_at++;
        }
    }
    const std::vector<int16_t>& hum = mix.effects[0];
    const size_t hum_pairs = hum.size() / 2;
    for (int i = 0; mix.hum && i < MIX_FRAME_SAMPLES && hum_pairs > 0; i++) {
        if (mix.hum_at >= hum_pairs)
            mix.hum_at = 0;
        for (int c = 0; c < MIX_CHANNELS_OUT; c++)
            sum[static_cast<size_t>(2 * i + c)] += hum[2 * mix.hum_at + static_cast<size_t>(c)] * mix.sfx_volume / 128;
        mix.hum_at++;
    }
    for (MixVoice& v : mix.voices) {
        const std::vector<int16_t>& effect = mix.effects[static_cast<size_t>(v.effect)];
        const size_t pairs = effect.size() / 2;
        for (int i = 0; i < MIX_FRAME_SAMPLES && v.at < pairs; i++, v.at++)
            for (int c = 0; c < MIX_CHANNELS_OUT; c++)
                sum[static_cast<size_t>(2 * i + c)] += effect[2 * v.at + static_cast<size_t>(c)] * mix.sfx_volume / 128;
    }
    mix.voices.erase(std::remove_if(mix.voices.begin(), mix.voices.end(),
                                    [&](const MixVoice& v) {
                                        return v.at >= mix.effects[static_cast<size_t>(v.effect)].size() / 2;
                                    }),
                     mix.voices.end());
    for (size_t i = 0; i < sum.size(); i++)
        out[i] = clip(sum[i]);
}
