// Video files through FFmpeg's libraries: the container and codecs an extension stands for, and writing them.
#include "video_out.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "mix.h"

namespace {

const OutputFormat FORMATS[] = {
    {".webm", "webm", "libvpx-vp9", "libopus", "VP9 video and Opus sound, for sharing"},
    {".mp4", "mp4", "libx264", "aac", "H.264 video and AAC sound, for sharing"},
    {".mkv", "matroska", "ffv1", "flac", "lossless FFV1 video and FLAC sound, for archives"},
    {".gif", "gif", "gif", nullptr, "an animated GIF, one palette for the clip, no sound"},
};

constexpr AVRational FRAME_TIME = {1, 40};

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool fail(std::string& error, const std::string& what, int code)
{
    error = what + ": " + av_error_text(code);
    return false;
}

// Codec settings, by encoder. The lossy codecs are set for crisp pixel art at a good pace. The
// lossless one keeps its slice checksums (an archive should know when it is damaged) and takes
// the table range coder: files a third smaller than with Rice codes, at the same speed. Threads
// are as many as the machine has: the slices are fixed, so the bytes do not depend on them.
void set_video_options(AVCodecContext* c, AVDictionary** options)
{
    const std::string name = c->codec->name;
    // A thread count of zero lets the codec pick one per processor. The GIF branch below sets it
    // back to one.
    c->thread_count = 0;
    if (name == "ffv1") {
        c->pix_fmt = AV_PIX_FMT_0RGB32;
        c->gop_size = 1;
        av_dict_set(options, "level", "3", 0);
        av_dict_set(options, "coder", "range_tab", 0);
        av_dict_set(options, "context", "0", 0);
        av_dict_set(options, "slices", "4", 0);
    } else if (name == "gif") {
        c->pix_fmt = AV_PIX_FMT_PAL8;
        c->thread_count = 1;
    } else {
        // Both lossy encoders take planar 4:2:0 YUV in limited range with BT.709 tags. These tags
        // match the conversion that video_out_open sets up with sws_setColorspaceDetails. A
        // keyframe every 160 frames is one every 4 s at 40 frames per second.
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->gop_size = 160;
        if (name == "libvpx-vp9") {
            // The "good" deadline is eight times slower for a file a fifth smaller.
            c->bit_rate = 0;
            av_dict_set(options, "crf", "30", 0);
            av_dict_set(options, "deadline", "realtime", 0);
            av_dict_set(options, "cpu-used", "6", 0);
            av_dict_set(options, "row-mt", "1", 0);
        } else {
            av_dict_set(options, "preset", "veryfast", 0);
            av_dict_set(options, "crf", "20", 0);
        }
    }
}

AVSampleFormat sound_format(const AVCodec* codec)
{
    // Takes S16 as soon as it is listed, since the mixer's samples copy straight into it.
    // Otherwise it takes the last FLTP or FLT seen. With a list of {FLTP} it returns FLTP. With no
    // usable format it stays AV_SAMPLE_FMT_NONE and avcodec_open2 decides.
    AVSampleFormat chosen = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; f++) {
        if (*f == AV_SAMPLE_FMT_S16)
            return *f;
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT)
            chosen = *f;
    }
    return chosen;
}

AvCodecContext open_encoder(const char* name, AVFormatContext* file, std::string& error, bool video, int width,
                            int height)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    // The context is allocated only when the encoder exists, so an empty c means "no encoder" and
    // the error names it.
    AvCodecContext c(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!c) {
        error = std::string("no encoder ") + name;
        return c;
    }
    // No encoder version in the file and no choices that vary from run to run: the same
    // replay gives the same bytes.
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers that want codec headers up front, such as mp4 and matroska, get them in the
    // stream's extradata and not in the first packet.
    if (file->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (video) {
        c->width = width;
        c->height = height;
        // The time base is one frame and the frame rate is its inverse, so a picture's pts is its
        // frame number.
        c->time_base = FRAME_TIME;
        c->framerate = {40, 1};
        c->sample_aspect_ratio = {1, 1};
        set_video_options(c.get(), &options);
    } else {
        c->sample_fmt = sound_format(codec);
        c->sample_rate = MIX_RATE;
        // The sound's time base is one sample, so a sound frame's pts is the count of sample pairs
        // before it.
        c->time_base = {1, MIX_RATE};
        av_channel_layout_default(&c->ch_layout, MIX_CHANNELS_OUT);
        // FLAC is lossless and gets no bit rate. AAC gets 160 kb/s and any other sound encoder 128
        // kb/s.
        if (std::strcmp(name, "flac") != 0)
            c->bit_rate = std::strcmp(name, "aac") == 0 ? 160000 : 128000;
    }
    int code = avcodec_open2(c.get(), codec, &options);
    av_dict_free(&options);
    if (code < 0) {
        fail(error, std::string("cannot start the encoder ") + name, code);
        // On failure the context is emptied and error already says why, so callers only test it
        // for emptiness.
        c.reset();
    }
    return c;
}

AVStream* add_stream(AVFormatContext* file, const AVCodecContext* c, std::string& error)
{
    AVStream* s = avformat_new_stream(file, nullptr);
    if (s == nullptr || avcodec_parameters_from_context(s->codecpar, c) < 0) {
        error = "cannot add a stream to the file";
        return nullptr;
    }
    // This time base is only a request, since the muxer may choose another when the header is
    // written. That is why drain rescales every packet.
    s->time_base = c->time_base;
    s->avg_frame_rate = c->framerate;
    return s;
}

// Hands every packet the encoder has ready to the file.
bool drain(VideoOut& v, AVCodecContext* c, AVStream* s, std::string& error)
{
    for (;;) {
        int code = avcodec_receive_packet(c, v.packet.get());
        // EAGAIN means the encoder wants more input. EOF comes after a flush with a null frame.
        // Both mean every ready packet has been written.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return fail(error, "encoding failed", code);
        // Timestamps go from the encoder's time base to the stream's, which the muxer may have
        // changed.
        av_packet_rescale_ts(v.packet.get(), c->time_base, s->time_base);
        v.packet->stream_index = s->index;
        // The interleaving writer takes the packet's data and leaves the packet empty, so the same
        // packet is reused on the next pass.
        code = av_interleaved_write_frame(v.file, v.packet.get());
        if (code < 0)
            return fail(error, "cannot write the file", code);
    }
}

bool encode(VideoOut& v, AVCodecContext* c, AVStream* s, const AVFrame* frame, std::string& error)
{
    // A null frame flushes the encoder, and video_out_finish uses that to end each stream.
    int code = avcodec_send_frame(c, frame);
    if (code < 0)
        return fail(error, "encoding failed", code);
    return drain(v, c, s, error);
}

// One audio frame of n sample pairs from the front of the pending samples.
bool encode_sound(VideoOut& v, int n, std::string& error)
{
    AVCodecContext* c = v.audio.get();
    AVFrame* f = v.sound.get();
    // The encoder may still hold a reference to the last sound frame. In that case the frame gets
    // a fresh buffer, so queued data is not overwritten.
    if (av_frame_make_writable(f) < 0) {
        error = "out of memory";
        return false;
    }
    f->nb_samples = n;
    // This pts is in samples, so after three frames of 960 pairs the next frame starts at 2880.
    f->pts = v.samples;
    const int16_t* in = v.pending.data();
    if (c->sample_fmt == AV_SAMPLE_FMT_S16) {
        // S16 is interleaved in a single plane, the same layout as pending, so the n pairs copy as
        // they are.
        std::memcpy(f->data[0], in, static_cast<size_t>(n) * MIX_CHANNELS_OUT * sizeof(int16_t));
    } else if (c->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        // FLTP keeps one plane per channel. Each channel's samples are picked out of the
        // interleaved pairs and scaled by 1/32768, so -32768 becomes -1.0.
        for (int ch = 0; ch < MIX_CHANNELS_OUT; ch++) {
            float* out = reinterpret_cast<float*>(f->data[ch]);
            for (int i = 0; i < n; i++)
                out[i] = static_cast<float>(in[i * MIX_CHANNELS_OUT + ch]) / 32768.0f;
        }
    } else {
        float* out = reinterpret_cast<float*>(f->data[0]);
        for (int i = 0; i < n * MIX_CHANNELS_OUT; i++)
            out[i] = static_cast<float>(in[i]) / 32768.0f;
    }
    // The encoded pairs leave the front of pending. The callers make sure pending holds at least n
    // pairs, padding it in video_out_finish when needed.
    v.pending.erase(v.pending.begin(), v.pending.begin() + static_cast<long>(n) * MIX_CHANNELS_OUT);
    v.samples += n;
    return encode(v, c, v.audio_stream, f, error);
}

int sound_frame_size(const AVCodecContext* c)
{
    // A frame size of zero means the codec takes any count. The mixer's own frame length is then
    // used.
    return c->frame_size > 0 ? c->frame_size : MIX_FRAME_SAMPLES;
}

}  // namespace

const OutputFormat* output_format_for(const std::string& path)
{
    // The extension is what follows the last dot, but only if that dot comes after the last slash.
    // "clip.MP4" gives ".mp4", while "v1.0/clip" and "clip" give nullptr.
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return nullptr;
    const std::string extension = lower(path.substr(dot));
    for (const OutputFormat& f : FORMATS)
        if (extension == f.extension)
            return &f;
    return nullptr;
}

std::string missing_encoders(const OutputFormat& format)
{
    std::string missing;
    // A null audio encoder, as with GIF, needs nothing and is skipped.
    for (const char* name : {format.video_encoder, format.audio_encoder}) {
        if (name != nullptr && avcodec_find_encoder_by_name(name) == nullptr)
            missing += (missing.empty() ? "" : " ") + std::string(name);
    }
    return missing;
}

std::string supported_formats_text()
{
    std::string text;
    for (const OutputFormat& f : FORMATS)
        if (missing_encoders(f).empty())
            text += std::string("  ") + f.extension + std::string(6 - std::strlen(f.extension), ' ') + f.description + "\n";
    return text.empty() ? "  none: this FFmpeg has none of the encoders\n" : text;
}

bool video_out_open(VideoOut& v, const OutputFormat& format, const std::string& path, int width, int height,
                    const uint32_t* palette, std::string& error)
{
    v.format = &format;
    const std::string url = av_file_url(path);
    // Only the context is allocated here. Nothing is created on disk until avio_open2 below, so an
    // early failure leaves no file behind.
    int code = avformat_alloc_output_context2(&v.file, nullptr, format.muxer, url.c_str());
    if (code < 0 || v.file == nullptr)
        return fail(error, std::string("no muxer ") + format.muxer, code);
    v.file->flags |= AVFMT_FLAG_BITEXACT;
    // The mp4's second pass (its index moved to the front) reopens the file by this URL.
    v.file->protocol_whitelist = av_strdup("file");

    v.video = open_encoder(format.video_encoder, v.file, error, true, width, height);
    // On failure error is already set by open_encoder or add_stream. The half-built v is left for
    // video_out_close to free.
    if (!v.video || (v.video_stream = add_stream(v.file, v.video.get(), error)) == nullptr)
        return false;
    if (format.audio_encoder != nullptr) {
        v.audio = open_encoder(format.audio_encoder, v.file, error, false, 0, 0);
        if (!v.audio || (v.audio_stream = add_stream(v.file, v.audio.get(), error)) == nullptr)
            return false;
    }

    v.packet.reset(av_packet_alloc());
    v.picture.reset(av_frame_alloc());
    if (!v.packet || !v.picture) {
        error = "out of memory";
        return false;
    }
    // The caller always draws 0RGB32, or palette indices for a GIF. Only the lossy codecs need a
    // converted YUV copy. FFV1 takes 0RGB32 directly.
    const bool yuv = v.video->pix_fmt == AV_PIX_FMT_YUV420P;
    v.picture->format = v.video->pix_fmt == AV_PIX_FMT_PAL8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_0RGB32;
    v.picture->width = width;
    v.picture->height = height;
    if (av_frame_get_buffer(v.picture.get(), 0) < 0) {
        error = "out of memory";
        return false;
    }
    // A PAL8 frame keeps its palette in data[1]. It is set once here, and every later picture is
    // drawn into this same frame.
    if (v.picture->format == AV_PIX_FMT_PAL8 && palette != nullptr)
        std::memcpy(v.picture->data[1], palette, 256 * sizeof(uint32_t));
    if (yuv) {
        v.converted.reset(av_frame_alloc());
        if (!v.converted) {
            error = "out of memory";
            return false;
        }
        v.converted->format = AV_PIX_FMT_YUV420P;
        v.converted->width = width;
        v.converted->height = height;
        // The size stays the same and only the pixel format changes. Accurate rounding and the
        // bit-exact flag keep the output the same from run to run.
        v.to_yuv.reset(sws_getContext(width, height, AV_PIX_FMT_0RGB32, width, height, AV_PIX_FMT_YUV420P,
                                      SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr));
        if (av_frame_get_buffer(v.converted.get(), 0) < 0 || !v.to_yuv) {
            error = "cannot convert the pictures to YUV";
            return false;
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The source is full-range RGB (1) and the target is limited-range BT.709 YUV (0), which
        // matches the tags set on the encoder. Brightness is 0, and contrast and saturation are 1
        // << 16, which is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(v.to_yuv.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    if (v.audio) {
        v.sound.reset(av_frame_alloc());
        if (!v.sound) {
            error = "out of memory";
            return false;
        }
        v.sound->format = v.audio->sample_fmt;
        v.sound->sample_rate = MIX_RATE;
        av_channel_layout_copy(&v.sound->ch_layout, &v.audio->ch_layout);
        // The buffer holds one whole codec frame. Shorter last frames only lower nb_samples.
        v.sound->nb_samples = sound_frame_size(v.audio.get());
        if (av_frame_get_buffer(v.sound.get(), 0) < 0) {
            error = "out of memory";
            return false;
        }
    }

    AVDictionary* options = nullptr;
    av_only_files(&options);
    // The file is opened only after every encoder, stream and buffer is ready.
    code = avio_open2(&v.file->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (code < 0)
        return fail(error, "cannot write " + path, code);
    // options was freed and emptied just above, so it now carries only the mp4 flag that moves the
    // index to the front.
    if (std::strcmp(format.muxer, "mp4") == 0)
        av_dict_set(&options, "movflags", "+faststart", 0);
    code = avformat_write_header(v.file, &options);
    av_dict_free(&options);
    if (code < 0)
        return fail(error, "cannot write " + path, code);
    return true;
}

AVFrame* video_out_picture(VideoOut& v, std::string& error)
{
    // The encoder may still hold the last picture; it gets a fresh buffer then.
    if (av_frame_make_writable(v.picture.get()) < 0) {
        error = "out of memory";
        return nullptr;
    }
    return v.picture.get();
}

bool video_out_write_picture(VideoOut& v, std::string& error)
{
    AVFrame* frame = v.picture.get();
    // The converted frame may still be referenced by the encoder, so it is made writable before
    // the conversion fills it.
    if (v.to_yuv) {
        if (av_frame_make_writable(v.converted.get()) < 0) {
            error = "out of memory";
            return false;
        }
        sws_scale(v.to_yuv.get(), frame->data, frame->linesize, 0, frame->height, v.converted->data,
                  v.converted->linesize);
        frame = v.converted.get();
    }
    // The pts counts frames in 1/40 s, so the 81st picture (pts 80) is shown at 2 s.
    frame->pts = v.frames++;
    return encode(v, v.video.get(), v.video_stream, frame, error);
}

bool video_out_write_sound(VideoOut& v, const int16_t* stereo, int samples, std::string& error)
{
    // Formats without sound drop the samples and report success.
    if (!v.audio)
        return true;
    v.pending.insert(v.pending.end(), stereo, stereo + static_cast<long>(samples) * MIX_CHANNELS_OUT);
    const int n = sound_frame_size(v.audio.get());
    // Only whole codec frames are encoded, and the rest waits in pending. With n = 960 and 1200
    // pairs pending, one frame is sent and 240 pairs wait.
    while (v.pending.size() >= static_cast<size_t>(n) * MIX_CHANNELS_OUT) {
        if (!encode_sound(v, n, error))
            return false;
    }
    return true;
}

bool video_out_finish(VideoOut& v, std::string& error)
{
    if (v.audio) {
        // Counts the sample pairs still pending.
        const int left = static_cast<int>(v.pending.size() / MIX_CHANNELS_OUT);
        if (left > 0) {
            // A codec that takes only whole frames gets the last one padded with silence.
            const int n = sound_frame_size(v.audio.get());
            // If the codec accepts a short or variable last frame, the leftover is sent as it is.
            // Otherwise it is padded with zeros to a full frame of n pairs.
            const bool short_ok = v.audio->codec->capabilities &
                                  (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
            if (!short_ok)
                v.pending.resize(static_cast<size_t>(n) * MIX_CHANNELS_OUT, 0);
            if (!encode_sound(v, short_ok ? left : n, error))
                return false;
        }
        // Audio is flushed first, then video. Each flush drains every remaining packet before the
        // trailer is written.
        if (!encode(v, v.audio.get(), v.audio_stream, nullptr, error))
            return false;
    }
    if (!encode(v, v.video.get(), v.video_stream, nullptr, error))
        return false;
    // For mp4, the trailer step is where the index is written and moved to the front, reopening
    // the file by its URL.
    int code = av_write_trailer(v.file);
    if (code < 0)
        return fail(error, "cannot complete the file", code);
    // avio_closep sets pb to null, so video_out_close does not close the file a second time.
    code = avio_closep(&v.file->pb);
    if (code < 0)
        return fail(error, "cannot complete the file", code);
    return true;
}

void video_out_close(VideoOut& v)
{
    // The encoders, frames and converter are released before the muxer context, which still refers
    // to the streams.
    v.to_yuv.reset();
    v.converted.reset();
    v.picture.reset();
    v.sound.reset();
    v.packet.reset();
    v.video.reset();
    v.audio.reset();
    if (v.file != nullptr) {
        if (v.file->pb != nullptr)
            avio_closep(&v.file->pb);
        // Freeing the context also frees its streams, so video_stream and audio_stream must not be
        // used after this.
        avformat_free_context(v.file);
        v.file = nullptr;
    }
    // The unsent sound is dropped. frames and samples keep their values.
    v.pending.clear();
}
