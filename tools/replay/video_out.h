// Video files through FFmpeg's libraries: the container and codecs an extension stands for, and writing them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "av.h"

struct OutputFormat {
    const char* extension;       // lower case, with its dot
    const char* muxer;
    const char* video_encoder;
    const char* audio_encoder;   // nullptr: the format carries no sound
    const char* description;
};

// The format OUT's extension asks for (any case), or nullptr.
const OutputFormat* output_format_for(const std::string& path);
// The encoders of the format that this FFmpeg build lacks, space-separated; empty when it has them all.
std::string missing_encoders(const OutputFormat& format);
// One line per format this FFmpeg build can write.
std::string supported_formats_text();

struct VideoOut {
    const OutputFormat* format = nullptr;
    AVFormatContext* file = nullptr;
    AvCodecContext video;
    AvCodecContext audio;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AvFrame picture;     // drawn by the caller: 32-bit BGR0, or palette indices for a GIF
    AvFrame converted;   // the picture in the YUV the lossy video codecs take
    Sws to_yuv;
    AvFrame sound;
    AvPacket packet;
    std::vector<int16_t> pending;   // interleaved stereo not yet a whole audio frame
    int64_t frames = 0;
    int64_t samples = 0;
};

// Creates the file at path (a plain path, never a URL) for width x height pictures at 40 frames
// per second; a GIF takes its palette (256 ARGB entries), other formats ignore it.
bool video_out_open(VideoOut& v, const OutputFormat& format, const std::string& path, int width, int height,
                    const uint32_t* palette, std::string& error);
// The picture of the next frame, ready to be drawn into.
AVFrame* video_out_picture(VideoOut& v, std::string& error);
bool video_out_write_picture(VideoOut& v, std::string& error);
// Interleaved stereo 16-bit samples at 48 kHz; ignored by a format without sound.
bool video_out_write_sound(VideoOut& v, const int16_t* stereo, int samples, std::string& error);
// Flushes the encoders and completes the file.
bool video_out_finish(VideoOut& v, std::string& error);
// Frees everything and closes the file, finished or not.
void video_out_close(VideoOut& v);
