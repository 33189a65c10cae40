// cliffhop-replay shot: the picture of one frame of a replay, as a PNG.
#include "shot.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "audio/audio.h"
#include "av.h"
#include "core/picture.h"
#include "game/new_game.h"
#include "out_file.h"
#include "render.h"
#include "render/hud.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "session.h"
#include "shell/main_loop.h"
#include "shell/replay_watch.h"

namespace {

// Encodes the global screen into PNG bytes with FFmpeg's PNG encoder, scaling it by repeating
// pixels; the whole picture is built in memory and nothing touches the disk here.
bool encode_png(int scale, std::vector<uint8_t>& png, std::string& error)
{
    // An FFmpeg build may lack the PNG encoder, so its absence is reported as the reason rather
    // than failing later.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (codec == nullptr) {
        error = "this FFmpeg has no PNG encoder";
        return false;
    }
    AvCodecContext c(avcodec_alloc_context3(codec));
    AvFrame frame(av_frame_alloc());
    AvPacket packet(av_packet_alloc());
    if (!c || !frame || !packet) {
        error = "out of memory";
        return false;
    }
    // The output size is the screen's size times scale: a screen 100 pixels wide at scale 3 gives
    // 300.
    const int width = screen.width * scale, height = screen.height * scale;
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_RGB24;
    c->time_base = {1, 40};
    // If the open fails, r stays negative, so no buffer is allocated and the single check below
    // reports whichever step failed.
    int r = avcodec_open2(c.get(), codec, nullptr);
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = width;
    frame->height = height;
    if (r >= 0)
        r = av_frame_get_buffer(frame.get(), 0);
    if (r < 0) {
        error = av_error_text(r);
        return false;
    }
    // Nearest-neighbour scaling: output row y and column x read source pixel (y / scale, x /
    // scale), so at scale 3 columns 0 to 2 all copy source column 0 and column 7 copies column 2.
    // Destination rows step by linesize, which may be wider than 3 * width, and the row offset is
    // computed in long.
    for (int y = 0; y < height; y++) {
        const uint16_t* src = picture_row(screen, y / scale);
        uint8_t* dst = frame->data[0] + static_cast<long>(y) * frame->linesize[0];
        for (int x = 0; x < width; x++) {
            const Rgb p = rgb_of(src[x / scale]);
            dst[3 * x] = p.r;
            dst[3 * x + 1] = p.g;
            dst[3 * x + 2] = p.b;
        }
    }
    // Sending a null frame after the picture puts the encoder into draining mode, so the loop
    // below ends with AVERROR_EOF once every packet is out.
    r = avcodec_send_frame(c.get(), frame.get());
    if (r >= 0)
        r = avcodec_send_frame(c.get(), nullptr);
    png.clear();
    while (r >= 0) {
        r = avcodec_receive_packet(c.get(), packet.get());
        if (r < 0)
            break;
        png.insert(png.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
    }
    // Success needs both: the loop ended at AVERROR_EOF, and some bytes were produced. Any other
    // negative code is passed on as the encoder's error.
    if (r != AVERROR_EOF || png.empty()) {
        error = r == AVERROR_EOF ? "the encoder gave no picture" : av_error_text(r);
        return false;
    }
    return true;
}

}  // namespace

// The picture is encoded before any file is made, so a failed encode leaves nothing on disk.
bool write_screen_png(const std::string& path, int scale, std::string& error)
{
    std::vector<uint8_t> png;
    if (!encode_png(scale, png, error))
        return false;
    // Beside the target first, so a failed write never leaves half a picture under its name.
    std::string temp;
    if (!make_temp_beside(path, temp, error))
        return false;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    // written is false when the file did not open or the write was short. Any opened file is still
    // closed before the verdict, and the temp file is removed on any failure.
    const bool written = f != nullptr && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f == nullptr || std::fclose(f) != 0 || !written) {
        error = std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    // The complete temp file is handed to finish_output, and its result is this function's result.
    return finish_output(temp, path, error);
}

// Plays the replay headless up to request.at and writes that frame's screen as a PNG. Every
// failure prints to standard error and returns EXIT_UNREADABLE; success prints one line to out and
// returns EXIT_MATCH.
int shot_replay(const ShotRequest& request, FILE* out)
{
    ReplayHeader header{};
    if (!replay_load_header(request.replay, header) || !replay_header_playable(header)) {
        std::fprintf(stderr, "cliffhop-replay: %s is not a replay this program plays\n", request.replay.c_str());
        return EXIT_UNREADABLE;
    }
    // Started as a render starts it, so the frame is the render's frame, pixel for pixel.
    prepare_replay_start(world, header.seed);
    // Drawn as a render draws it: no viewer's instructions, the mode as a title card.
    replayShownAsVideo = 1;
    // The guard resets replayShownAsVideo to 0 on every return below, the error returns included.
    struct ShownAsVideo {
        ~ShownAsVideo() { replayShownAsVideo = 0; }
    } shown_as_video;
    if (start_replay(world, request.replay) != 1) {
        std::fprintf(stderr, "cliffhop-replay: %s: the replay did not start\n", request.replay.c_str());
        return EXIT_UNREADABLE;
    }
    // Playback starts from an empty input. Reading ahead through the whole replay sets
    // replayWatch.lastFrame, so a frame past the end is refused before any seek.
    watch_begin(FrameInput{});
    draw_screen();
    watch_read_ahead_all();
    const long last = replayWatch.lastFrame;
    // A negative lastFrame skips this check and leaves the decision to the seek's own result. With
    // lastFrame 99 the game has 100 frames, so --at 100 is refused.
    if (last >= 0 && request.at > last) {
        std::fprintf(stderr, "cliffhop-replay: the game has %ld frames (0 to %ld); --at %ld is past its end\n",
                     last + 1, last, request.at);
        // This is the same teardown that follows a seek, repeated here because this return comes
        // before it.
        watch_end();
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        silence_world_sound(world);
        return EXIT_UNREADABLE;
    }
    watch_seek(request.at);
    // The frame the seek actually reached. It falls short of request.at when the replay ended
    // first, and it is judged only after the teardown, so the world is reset either way.
    const long shown = replayWatch.frame;
    watch_end();
    // Leave no playback open behind the picture (its game-over screen may have closed it already).
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
        replay_end_playback(world);
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    silence_world_sound(world);
    if (shown != request.at) {
        std::fprintf(stderr, "cliffhop-replay: frame %ld could not be reached (the replay ends at %ld)\n", request.at,
                     shown);
        return EXIT_UNREADABLE;
    }
    std::string error;
    if (!write_screen_png(request.out, request.scale, error)) {
        std::fprintf(stderr, "cliffhop-replay: cannot write %s: %s\n", request.out.c_str(), error.c_str());
        return EXIT_UNREADABLE;
    }
    // The size printed matches the encoded picture: screen size times scale.
    std::fprintf(out, "%s: frame %ld of %s, %d x %d\n", request.out.c_str(), request.at, request.replay.c_str(),
                 screen.width * request.scale, screen.height * request.scale);
    std::fflush(out);
    return EXIT_MATCH;
}
