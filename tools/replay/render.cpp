// cliffhop-replay render: a replay played headless, frame by frame, into a video file with its sound.
#include "render.h"
#include "tool_options.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/audio.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "mix.h"
#include "out_file.h"
#include "palette.h"
#include "platform/display.h"
#include "render/hud.h"
#include "platform/image_file.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "video_out.h"

volatile std::sig_atomic_t renderStopSignal = 0;

namespace {

using Clock = std::chrono::steady_clock;

// No recorded game comes near this; it only keeps a broken build from rendering for ever.
constexpr long CLIP_FRAME_LIMIT = 20000000;

void complain(const std::string& text)
{
    std::fprintf(stderr, "cliffhop-replay: %s\n", text.c_str());
}

// ---- Playing the clip ------------------------------------------------------------------------

struct ClipPlayer {
    long frame = 0;              // the frame on the screen
    long game_over_frames = 0;   // of them, frames of the game-over screen
    int32_t saved_countdown = 0;
};

bool in_game()
{
    return world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
}

// Starts the replay as the menus start one, with the streams seeded from it; frame 0 is then on
// the screen and its sounds in the world's events.
bool clip_start(ClipPlayer& p, const std::string& path, uint32_t seed, bool captions, bool as_video = true)
{
    p = ClipPlayer{};
    p.saved_countdown = world.screen.gameOverCountdown;
    prepare_replay_start(world, seed);
    // A video shows the game, not the keys that would end its replay: the mode is a title card.
    replayShownAsVideo = as_video ? 1 : 0;
    if (start_replay(world, path) != 1)
        return false;
    world.replay.demo = captions;
    draw_screen();
    return true;
}

// The next frame of the clip: false when the clip has ended, and what is on the screen is not
// part of it (a replay whose input ran out has gone back to the menus).
bool clip_next(ClipPlayer& p)
{
    if (!in_game() && !(world.screen.screenState == SCREEN_GAME_OVER && p.game_over_frames < RENDER_GAME_OVER_FRAMES))
        return false;
    if (p.frame + 1 >= CLIP_FRAME_LIMIT)
        return false;
    run_frame();
    if (world.screen.screenState == SCREEN_GAME_OVER)
        p.game_over_frames++;
    else if (!in_game())
        return false;
    p.frame++;
    return true;
}

void clip_stop(const ClipPlayer& p)
{
    // Nothing of the clip goes on sounding after it.
    world.sound.humOn = false;
    world.sound.musicOn = false;
    follow_world_sound(world);
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
    world.screen.gameOverCountdown = p.saved_countdown;
    replayShownAsVideo = 0;
    world.replay.demo = false;
}

// ---- Pictures --------------------------------------------------------------------------------

// 0x00RRGGBB of every 16-bit pixel value, as the display gets the screen's pixels.
std::vector<uint32_t> pixel_colours()
{
    std::vector<uint32_t> rgb(PIXEL_VALUES);
    for (size_t v = 0; v < PIXEL_VALUES; v++) {
        const Rgb c = rgb_of(static_cast<uint16_t>(v));
        rgb[v] = static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
    }
    return rgb;
}

// The screen, each pixel made a scale x scale block of its value in the lookup table.
template <typename Pixel>
void scale_screen(const std::vector<Pixel>& lookup, int scale, uint8_t* dst, int dst_stride)
{
    for (int y = 0; y < screen.height; y++) {
        const uint16_t* src = picture_row(screen, y);
        Pixel* first = reinterpret_cast<Pixel*>(dst + static_cast<long>(y) * scale * dst_stride);
        Pixel* out = first;
        for (int x = 0; x < screen.width; x++) {
            const Pixel p = lookup[src[x]];
            for (int k = 0; k < scale; k++)
                *out++ = p;
        }
        for (int k = 1; k < scale; k++)
            std::memcpy(dst + (static_cast<long>(y) * scale + k) * dst_stride, first,
                        static_cast<size_t>(screen.width) * static_cast<size_t>(scale) * sizeof(Pixel));
    }
}

void count_colours(std::vector<uint64_t>& histogram)
{
    for (int y = 0; y < screen.height; y++) {
        const uint16_t* src = picture_row(screen, y);
        for (int x = 0; x < screen.width; x++)
            histogram[src[x]]++;
    }
}

// ---- The progress bar ------------------------------------------------------------------------

struct Progress {
    bool enabled = false;
    bool shown = false;
    Clock::time_point start;
    Clock::time_point drawn;
};

Progress progress_start(const RenderRequest& r)
{
    Progress p;
    p.enabled = r.progress && isatty(STDERR_FILENO);
    p.start = p.drawn = Clock::now();
    return p;
}

// Redrawn at most ten times a second, and only once the work has taken a second.
bool progress_due(Progress& p, bool last)
{
    const Clock::time_point now = Clock::now();
    if (!p.enabled || now - p.start < std::chrono::seconds(1) ||
        (!last && now - p.drawn < std::chrono::milliseconds(100)))
        return false;
    p.drawn = now;
    p.shown = true;
    return true;
}

// While the game is read through before the video is written, its length is not known yet.
void progress_reading(Progress& p, long frames)
{
    if (progress_due(p, false)) {
        std::fprintf(stderr, "\rreading the game: %ld frames ", frames);
        std::fflush(stderr);
    }
}

void progress_update(Progress& p, long done, long total, bool last)
{
    if (!progress_due(p, last))
        return;
    const double seconds = std::chrono::duration<double>(Clock::now() - p.start).count();
    const double rate = done / seconds;
    const long left = rate > 0 ? static_cast<long>((total - done) / rate + 0.5) : 0;
    constexpr int WIDTH = 30;
    const int filled = total > 0 ? static_cast<int>(WIDTH * done / total) : WIDTH;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(WIDTH, '.');
    std::fprintf(stderr, "\r[%s] %ld/%ld frames  %.0f fps  %ld:%02ld left ", bar.c_str(), done, total, rate,
                 left / 60, left % 60);
    std::fflush(stderr);
}

void progress_end(Progress& p)
{
    if (p.shown)
        std::fputc('\n', stderr);
    p.shown = false;
}

// ---- The file --------------------------------------------------------------------------------

// Every signal that asks a program to stop, as a terminal, a shell or a pipe gives them: the
// render stops at the next frame, and nothing is left under any name.
const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr size_t STOP_SIGNAL_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];

struct StopSignals {
    struct sigaction old[STOP_SIGNAL_COUNT] {};
};

void on_stop_signal(int sig)
{
    renderStopSignal = sig;
}

void catch_stop_signals(StopSignals& s)
{
    renderStopSignal = 0;
    struct sigaction a {};
    a.sa_handler = on_stop_signal;
    sigemptyset(&a.sa_mask);
    for (size_t i = 0; i < STOP_SIGNAL_COUNT; i++)
        sigaction(STOP_SIGNALS[i], &a, &s.old[i]);
}

void release_stop_signals(const StopSignals& s)
{
    for (size_t i = 0; i < STOP_SIGNAL_COUNT; i++)
        sigaction(STOP_SIGNALS[i], &s.old[i], nullptr);
}

// ---- The two passes --------------------------------------------------------------------------

struct ClipPlan {
    long frames = 0;   // every frame of the game, frame 0 included
    std::vector<uint64_t> histogram;
};

enum class Outcome { done, failed, stopped };

// The first pass plays the game once to learn its length (and, for a GIF, the colours of the clip).
Outcome plan_clip(const RenderRequest& r, uint32_t seed, bool count, ClipPlan& plan, std::string& error)
{
    ClipPlayer p;
    if (count)
        plan.histogram.assign(PIXEL_VALUES, 0);
    bool going = clip_start(p, r.replay, seed, r.captions);
    if (!going) {
        clip_stop(p);
        error = "the replay did not start";
        return Outcome::failed;
    }
    Progress progress = progress_start(r);
    // The game's length beyond the clip's end is of no use: the clip stops at `to`.
    const long last = r.to >= 0 ? r.to : CLIP_FRAME_LIMIT;
    while (going && renderStopSignal == 0) {
        if (count && p.frame >= r.from)
            count_colours(plan.histogram);
        plan.frames = p.frame + 1;
        progress_reading(progress, plan.frames);
        if (p.frame == last)
            break;
        going = clip_next(p);
    }
    progress_end(progress);
    clip_stop(p);
    return renderStopSignal != 0 ? Outcome::stopped : Outcome::done;
}

Outcome write_clip(const RenderRequest& r, uint32_t seed, long last, VideoOut& v, const ClipPalette* palette,
                   std::string& error)
{
    const std::vector<uint32_t> colours = pixel_colours();
    SoundMix mix;
    mix_begin(mix);
    std::vector<int16_t> sound(MIX_FRAME_SAMPLES * MIX_CHANNELS_OUT);
    Progress progress = progress_start(r);

    ClipPlayer p;
    bool going = clip_start(p, r.replay, seed, r.captions);
    Outcome outcome = Outcome::done;
    while (outcome == Outcome::done) {
        if (!going) {
            error = "the replay did not play the same way twice";
            outcome = Outcome::failed;
            break;
        }
        // Sound is mixed from frame 0 on, so a clip that starts later hears what was still playing.
        mix_events(mix, world.events);
        mix_frame(mix, sound.data());
        if (p.frame >= r.from) {
            AVFrame* picture = video_out_picture(v, error);
            if (picture == nullptr)
                outcome = Outcome::failed;
            else if (palette != nullptr)
                scale_screen(palette->index_of, r.scale, picture->data[0], picture->linesize[0]);
            else
                scale_screen(colours, r.scale, picture->data[0], picture->linesize[0]);
            if (outcome == Outcome::done &&
                (!video_out_write_picture(v, error) || !video_out_write_sound(v, sound.data(), MIX_FRAME_SAMPLES, error)))
                outcome = Outcome::failed;
            progress_update(progress, p.frame - r.from + 1, last - r.from + 1, p.frame == last);
        }
        if (renderStopSignal != 0)
            outcome = Outcome::stopped;
        if (p.frame == last || outcome != Outcome::done)
            break;
        going = clip_next(p);
    }
    progress_end(progress);
    clip_stop(p);
    for (const std::string& w : mix.warnings)
        complain("no sound from " + w);
    return outcome;
}

}  // namespace

void prepare_replay_start(World& world, uint32_t seed)
{
    seed_streams_for_replay(world.random, seed);
    GameRecord defaults{};
    game_record_defaults(defaults);
    // The music is picked only when its volume is not 0: the clip plays at the default volumes
    // whatever the settings file in the folder says.
    world.gameRecord.sfxVolume = defaults.sfxVolume;
    world.gameRecord.musicVolume = defaults.musicVolume;
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.paused = false;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    present_frame(screen);
    // A hum left on by an earlier clip would never ask to start in this one.
    world.sound.humOn = false;
    follow_world_sound(world);
    world.events.count = 0;
}

bool parse_render_args(const std::vector<std::string>& args, RenderRequest& request, std::string& problem)
{
    std::vector<std::string> line = {"render"};
    line.insert(line.end(), args.begin(), args.end());
    const ToolOptions o = parse_tool_options(line);
    problem = o.error;
    if (!problem.empty())
        return false;
    request = o.render;
    return true;
}

bool render_can_start(const RenderRequest& request)
{
    const OutputFormat* format = output_format_for(request.out);
    if (format == nullptr) {
        complain(request.out + ": the extension names no format this tool writes; it writes:\n" +
                 supported_formats_text());
        return false;
    }
    const std::string missing = missing_encoders(*format);
    if (!missing.empty()) {
        complain(std::string(format->extension) + " needs the encoder " + missing +
                 ", which this FFmpeg lacks; it can write:\n" + supported_formats_text());
        return false;
    }
    ReplayHeader header{};
    if (!replay_load_header(request.replay, header)) {
        complain("cannot read " + request.replay);
        return false;
    }
    if (!replay_header_playable(header)) {
        complain(request.replay + ": mode " + std::to_string(header.gameMode) + ", skill " +
                 std::to_string(header.skill) + ": not a game this program plays");
        return false;
    }
    const std::string refusal = output_refusal(request.out);
    if (!refusal.empty()) {
        complain("cannot write " + request.out + ": " + refusal);
        return false;
    }
    return true;
}

int render_replay(const RenderRequest& request, FILE* out)
{
    if (!render_can_start(request))
        return RENDER_FAILED;
    const OutputFormat& format = *output_format_for(request.out);
    ReplayHeader header{};
    replay_load_header(request.replay, header);
    av_log_set_level(AV_LOG_ERROR);

    std::string temp;
    std::string error;
    if (!make_temp_beside(request.out, temp, error)) {
        complain("cannot write " + request.out + ": " + error);
        return RENDER_FAILED;
    }
    StopSignals signals;
    catch_stop_signals(signals);
    const bool gif = format.audio_encoder == nullptr;
    const Clock::time_point begin = Clock::now();

    ClipPlan plan;
    Outcome outcome = plan_clip(request, header.seed, gif, plan, error);
    if (outcome == Outcome::done && request.from >= plan.frames) {
        error = "the game has " + std::to_string(plan.frames) + " frames (0 to " + std::to_string(plan.frames - 1) +
                "); --from " + std::to_string(request.from) + " is past its end";
        outcome = Outcome::failed;
    }
    const long last = plan.frames - 1;
    const int width = screen.width * request.scale;
    const int height = screen.height * request.scale;
    VideoOut video;
    ClipPalette palette;
    if (outcome == Outcome::done) {
        if (gif)
            palette = make_clip_palette(pixel_colours(), plan.histogram);
        if (!video_out_open(video, format, temp, width, height, palette.argb.data(), error))
            outcome = Outcome::failed;
    }
    if (outcome == Outcome::done)
        outcome = write_clip(request, header.seed, last, video, gif ? &palette : nullptr, error);
    if (outcome == Outcome::done && !video_out_finish(video, error))
        outcome = Outcome::failed;
    video_out_close(video);
    if (outcome == Outcome::done && !finish_output(temp, request.out, error))
        outcome = Outcome::failed;
    release_stop_signals(signals);
    if (outcome != Outcome::done)
        std::remove(temp.c_str());

    if (outcome == Outcome::stopped) {
        complain("stopped; " + request.out + " was not written");
        return RENDER_STOPPED;
    }
    if (outcome == Outcome::failed) {
        complain(request.out + ": " + error);
        return RENDER_FAILED;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const long frames = last - request.from + 1;
    std::fprintf(out, "%s: frames %ld to %ld of %s, %ld frames (%.2f s of video), %d x %d, %s; %.1f s, %.0f frames per second\n",
                 request.out.c_str(), request.from, last, request.replay.c_str(), frames, frames / 40.0, width,
                 height, format.description, seconds, seconds > 0 ? frames / seconds : 0.0);
    std::fflush(out);
    return RENDER_DONE;
}

int render_frame_picture(const std::string& replay, long frame, const std::string& out_path)
{
    ReplayHeader h{};
    if (!replay_load_header(replay, h) || !replay_header_playable(h)) {
        std::fprintf(stderr, "cliffhop-replay: %s: no replay the game plays\n", replay.c_str());
        return RENDER_FAILED;
    }
    ClipPlayer p;
    // The game's own picture of the frame, with the replay's lines, as the game shows it anywhere.
    bool going = clip_start(p, replay, h.seed, false, false);
    while (going && p.frame < frame)
        going = clip_next(p);
    const bool reached = going && p.frame == frame;
    const Picture picture = screen;
    clip_stop(p);
    if (!reached) {
        std::fprintf(stderr, "cliffhop-replay: %s has no frame %ld\n", replay.c_str(), frame);
        return RENDER_FAILED;
    }
    // Beside OUT first, as every output of the tool: a failed write never costs the old picture.
    std::string temp, error;
    bool written = make_temp_beside(out_path, temp, error);
    if (written && !save_picture_file(picture, temp)) {
        error = "the picture could not be written whole";
        std::remove(temp.c_str());
        written = false;
    }
    if (!written || !finish_output(temp, out_path, error)) {
        std::fprintf(stderr, "cliffhop-replay: cannot write %s: %s\n", out_path.c_str(), error.c_str());
        return RENDER_FAILED;
    }
    return RENDER_DONE;
}
