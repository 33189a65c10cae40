// FFmpeg's C headers for the renderer, owners that free its objects, and paths it never reads as URLs.
#pragma once
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

struct AvInputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct AvCodecContextFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvFrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvPacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct SwsFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using AvInput = std::unique_ptr<AVFormatContext, AvInputCloser>;
using AvCodecContext = std::unique_ptr<AVCodecContext, AvCodecContextFreer>;
using AvFrame = std::unique_ptr<AVFrame, AvFrameFreer>;
using AvPacket = std::unique_ptr<AVPacket, AvPacketFreer>;
using Swr = std::unique_ptr<SwrContext, SwrFreer>;
using Sws = std::unique_ptr<SwsContext, SwsFreer>;

// A file name handed to libavformat is a URL: "pipe:1" or "http://..." would be read as such.
// Every path goes through the file protocol, and only the file protocol is allowed.
inline std::string av_file_url(const std::string& path) { return "file:" + path; }
inline void av_only_files(AVDictionary** options) { av_dict_set(options, "protocol_whitelist", "file", 0); }

inline std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
