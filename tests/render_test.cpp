// Replays rendered to video files: every frame and its sound, the formats, ranges, sameness and refusals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <random>
#include <unistd.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "guard_games.h"
#include "pilot.h"
#include "audio/audio.h"
#include "av.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "mix.h"
#include "palette.h"
#include "render.h"
#include "session.h"
#include "shot.h"
#include "tool_options.h"
#include "platform/display.h"
#include "render/hud.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "terrain/terrain.h"
#include "terrain/level_script.h"

namespace fs = std::filesystem;

namespace {

// ---- Reading a video back with the same libraries --------------------------------------------

struct Decoded {
    std::string video_codec;
    std::string audio_codec;   // empty: no sound
    int width = 0;
    int height = 0;
    std::vector<int16_t> sound;   // interleaved stereo at 48 kHz
    long frames = 0;
};

// Decodes a video file; each picture, as 0x00RRGGBB rows, goes to on_picture(index, pixels, stride).
// Without pictures, only the sound is decoded.
template <typename OnPicture>
bool decode_video(const std::string& path, Decoded& d, OnPicture on_picture, bool pictures = true)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        return false;
    AvInput input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return false;
    const AVCodec* vcodec = nullptr;
    const AVCodec* acodec = nullptr;
    const int vs = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &vcodec, 0);
    const int as = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &acodec, 0);
    if (vs < 0)
        return false;
    AvCodecContext video(avcodec_alloc_context3(vcodec));
    avcodec_parameters_to_context(video.get(), input->streams[vs]->codecpar);
    if (avcodec_open2(video.get(), vcodec, nullptr) < 0)
        return false;
    d.video_codec = vcodec->name;
    AvCodecContext audio;
    Swr to_s16;
    if (as >= 0) {
        audio.reset(avcodec_alloc_context3(acodec));
        avcodec_parameters_to_context(audio.get(), input->streams[as]->codecpar);
        if (avcodec_open2(audio.get(), acodec, nullptr) < 0)
            return false;
        d.audio_codec = acodec->name;
        SwrContext* s = nullptr;
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        swr_alloc_set_opts2(&s, &stereo, AV_SAMPLE_FMT_S16, MIX_RATE, &audio->ch_layout, audio->sample_fmt,
                            audio->sample_rate, 0, nullptr);
        to_s16.reset(s);
        if (swr_init(to_s16.get()) < 0)
            return false;
    }
    AvPacket packet(av_packet_alloc());
    AvFrame frame(av_frame_alloc());
    Sws to_rgb;
    std::vector<uint32_t> rgb;
    auto take = [&](AVCodecContext* c, bool is_video) {
        while (avcodec_receive_frame(c, frame.get()) >= 0) {
            if (is_video) {
                d.width = frame->width;
                d.height = frame->height;
                rgb.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
                if (!to_rgb)
                    to_rgb.reset(sws_getContext(d.width, d.height, static_cast<AVPixelFormat>(frame->format), d.width,
                                                d.height, AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr));
                uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(rgb.data())};
                int stride[1] = {d.width * 4};
                sws_scale(to_rgb.get(), frame->data, frame->linesize, 0, d.height, dst, stride);
                on_picture(d.frames, rgb.data(), d.width);
                d.frames++;
            } else {
                std::vector<int16_t> out(static_cast<size_t>(swr_get_out_samples(to_s16.get(), frame->nb_samples)) * 2);
                uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
                int n = swr_convert(to_s16.get(), &dst, static_cast<int>(out.size() / 2),
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                d.sound.insert(d.sound.end(), out.begin(), out.begin() + std::max(n, 0) * 2);
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == vs && pictures) {
            avcodec_send_packet(video.get(), packet.get());
            take(video.get(), true);
        } else if (packet->stream_index == as) {
            avcodec_send_packet(audio.get(), packet.get());
            take(audio.get(), false);
        }
        av_packet_unref(packet.get());
    }
    if (pictures) {
        avcodec_send_packet(video.get(), nullptr);
        take(video.get(), true);
    }
    if (audio) {
        avcodec_send_packet(audio.get(), nullptr);
        take(audio.get(), false);
    }
    return true;
}

// ---- The game's own pictures -----------------------------------------------------------------

// 0x00RRGGBB of each 16-bit screen pixel value, as the display shows it.
const std::vector<uint32_t>& screen_colours()
{
    static std::vector<uint32_t> rgb;
    if (rgb.empty()) {
        for (uint32_t v = 0; v < PIXEL_VALUES; v++) {
            const Rgb c = rgb_of(static_cast<uint16_t>(v));
            rgb.push_back(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
        }
    }
    return rgb;
}

using Frame = std::vector<uint32_t>;   // 320 x 240, 0x00RRGGBB

Frame screen_picture()
{
    const std::vector<uint32_t>& rgb = screen_colours();
    Frame p;
    for (int y = 0; y < screen.height; y++)
        for (int x = 0; x < screen.width; x++)
            p.push_back(rgb[picture_row(screen, y)[x]]);
    return p;
}

uint64_t fingerprint(const Frame& p)
{
    uint64_t h = 1469598103934665603u;
    for (uint32_t v : p)
        h = (h ^ v) * 1099511628211u;
    return h;
}

// A decoded picture brought back to 320 x 240, or an empty one when it is not made of whole
// scale x scale blocks of one colour each: the renderer must scale with sharp square pixels.
Frame unscaled(const uint32_t* pixels, int stride, int scale)
{
    Frame p;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const uint32_t v = pixels[y * scale * stride + x * scale] & 0xFFFFFF;
            for (int dy = 0; dy < scale; dy++)
                for (int dx = 0; dx < scale; dx++)
                    if ((pixels[(y * scale + dy) * stride + x * scale + dx] & 0xFFFFFF) != v)
                        return {};
            p.push_back(v);
        }
    return p;
}

double mean_difference(const Frame& a, const Frame& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        for (int k = 0; k < 24; k += 8)
            sum += std::abs(static_cast<int>(a[i] >> k & 0xFF) - static_cast<int>(b[i] >> k & 0xFF));
    return sum / (3.0 * static_cast<double>(a.size()));
}

// A sound the game starts, told by the game's own state: in which frame, and which effect.
struct Heard {
    long frame;
    int effect;
};

// What the game shows and plays when the replay runs the way a render must show it: the picture it
// starts with, every frame of the game, then the game-over screen for its time.
struct Clip {
    std::vector<uint64_t> fingerprints;
    std::vector<Frame> pictures;   // only when asked for
    std::vector<Heard> heard;
    long game_over = -1;             // the frame that shows the game over first
};

Clip play_clip(const std::string& path, bool keep_pictures)
{
    Clip clip;
    ReplayHeader h{};
    EXPECT_TRUE(replay_load_header(path, h));
    seed_streams_for_replay(world.random, h.seed);
    world.screen.screenState = SCREEN_MAIN_MENU;
    present_frame(screen);
    // Drawn as a video draws it: no viewer's instructions, the mode as a title card.
    replayShownAsVideo = 1;
    EXPECT_EQ(start_replay(world, path), 1);
    draw_screen();
    // The starting frame plays the choice beep twice: once for the menu, once for the new game.
    clip.heard = {{0, 5}, {0, 5}};
    long over = 0;
    for (long frame = 0;; frame++) {
        Frame p = screen_picture();
        clip.fingerprints.push_back(fingerprint(p));
        if (keep_pictures)
            clip.pictures.push_back(std::move(p));
        if (world.screen.screenState == SCREEN_GAME_OVER && ++over == RENDER_GAME_OVER_FRAMES)
            break;
        if (world.screen.screenState != SCREEN_PLAYING && world.screen.screenState != SCREEN_SHIP_LOST && world.screen.screenState != SCREEN_GAME_OVER)
            break;
        const int32_t state = world.screen.screenState, level = world.gameRecord.level;
        run_frame();
        if (world.gameRecord.level != level)
            clip.heard.push_back({frame + 1, 1});
        if (state == SCREEN_PLAYING && world.screen.screenState == SCREEN_SHIP_LOST)
            clip.heard.push_back({frame + 1, 2});
        if (state != SCREEN_GAME_OVER && world.screen.screenState == SCREEN_GAME_OVER) {
            clip.heard.push_back({frame + 1, 3});
            clip.game_over = frame + 1;
        }
    }
    replay_end_playback(world);
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    silence_world_sound(world);
    world.screen.gameOverCountdown = 750;
    replayShownAsVideo = 0;
    return clip;
}

// The sample pair at which an effect is heard starting, searched two frames either side of where
// it is expected: the place where the effect's opening best matches the sound track.
long heard_start(const std::vector<int16_t>& sound, const std::vector<int16_t>& effect, long expected)
{
    const long window = std::min<long>(4800, static_cast<long>(effect.size() / 2));
    const long pairs = static_cast<long>(sound.size() / 2);
    long best_at = -1;
    double best = -1;
    for (long at = std::max(0L, expected - 2 * MIX_FRAME_SAMPLES);
         at <= expected + 2 * MIX_FRAME_SAMPLES && at + window <= pairs; at++) {
        double dot = 0, energy = 1;
        for (long i = 0; i < window; i++) {
            const double a = sound[static_cast<size_t>(2 * (at + i))];
            dot += a * effect[static_cast<size_t>(2 * i)];
            energy += a * a;
        }
        const double score = dot / std::sqrt(energy);
        if (score > best) {
            best = score;
            best_at = at;
        }
    }
    return best_at;
}

class RenderTest : public GameTest {
protected:
    // A live Arcade game flown by a script until its three ships are lost: full thrust, the nose
    // turned towards the side with less rock above it. Its replay file is returned.
    std::string record_game()
    {
        skip_to_main_menu();
        world.gameRecord.recordSlot = 0;
        // A seed of its own rather than the clock's: the same landscape and picture every run (the
        // lossy codecs' distance from the game's pictures depends on the picture).
        start_seeded_live_game(0x5EED, GAME_MODE_ARCADE, world.gameRecord.skill);
        if (::testing::Test::HasFatalFailure())
            return "";
        for (long n = 0; (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && n < 20000; n++) {
            const int cx = ((world.ship.x >> 16) + 8) / 2, cy = ((world.ship.y >> 16) + 8) / 2;
            int rock[2] = {0, 0};
            for (int side = 0; side < 2; side++)
                for (int dx = 1; dx <= 24; dx++)
                    for (int y = std::max(cy - 40, 0); y < cy; y++) {
                        const int x = side == 0 ? cx - dx : cx + dx;
                        rock[side] += x < 0 || x >= 160 || terrain_pixel_at(world, x, y) != 0;
                    }
            // After a long climb it flies into a side, so that every game ends.
            const int target = n > 3000 ? 0 : 768 + (rock[0] < rock[1] ? -60 : rock[1] < rock[0] ? 60 : 0);
            const int d = ((target - world.ship.angle + 512) & 1023) - 512;
            release_all_keys();
            set_key(KEY_LEFT, d < -8);
            set_key(KEY_RIGHT, d > 8);
            set_key(KEY_X, true);
            run_frame();
        }
        release_all_keys();
        EXPECT_EQ(world.gameRecord.lives, 0);
        write_file("game", read_file(replay_slot_name(0)));
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        return "game";
    }
    static int render(const std::string& replay, const std::string& out, int scale = 1, long from = 0, long to = -1)
    {
        RenderRequest r;
        r.replay = replay;
        r.out = out;
        r.scale = scale;
        r.from = from;
        r.to = to;
        r.progress = false;
        FILE* null = std::fopen("/dev/null", "w");
        int result = render_replay(r, null);
        std::fclose(null);
        return result;
    }
    // The music folder holds nothing: the sound track is the effects alone.
    static void without_music()
    {
        fs::remove("musicdir.cfg");
        fs::create_directory("silence");
        write_file("musicdir.cfg", "silence\n");
        scan_music();
    }
    static void scan_music_from_game_data()
    {
        fs::remove("musicdir.cfg");
        scan_music();
        ASSERT_GE(music_track_count, 2);
    }
    // The fingerprint of every picture of a 320 x 240 video.
    static Decoded decode_fingerprints(const std::string& path, std::vector<uint64_t>& fingerprints)
    {
        Decoded d;
        EXPECT_TRUE(decode_video(path, d, [&](long, const uint32_t* pixels, int stride) {
            fingerprints.push_back(fingerprint(unscaled(pixels, stride, 1)));
        })) << path;
        return d;
    }
};

}  // namespace

TEST_F(RenderTest, LosslessVideoHoldsEveryFrameOfTheGameItsMusicAndEachSoundInItsFrame)
{
    const std::string game = record_game();
    without_music();
    ASSERT_EQ(render(game, "game.mkv"), RENDER_DONE);
    const Clip clip = play_clip(game, false);
    ASSERT_GT(clip.game_over, 100);
    EXPECT_EQ(static_cast<long>(clip.fingerprints.size()), clip.game_over + RENDER_GAME_OVER_FRAMES);

    std::vector<uint64_t> seen;
    const Decoded d = decode_fingerprints("game.mkv", seen);
    EXPECT_EQ(d.video_codec, "ffv1");
    EXPECT_EQ(d.audio_codec, "flac");
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 240);
    ASSERT_EQ(seen.size(), clip.fingerprints.size());
    for (size_t i = 0; i < seen.size(); i++)
        ASSERT_EQ(seen[i], clip.fingerprints[i]) << "frame " << i << " is not the game's picture";
    EXPECT_EQ(d.sound.size(), clip.fingerprints.size() * MIX_FRAME_SAMPLES * 2);

    // Each effect is heard from the first sample of its own frame: the frame 0 beeps, every ship
    // lost, every level climbed, the game over.
    int explosions = 0;
    for (const Heard& h : clip.heard) {
        SCOPED_TRACE("effect " + std::to_string(h.effect) + " in frame " + std::to_string(h.frame));
        std::vector<int16_t> effect;
        std::string error;
        ASSERT_TRUE(decode_sound_file(std::string("sounds/") + effect_file_names[h.effect], effect, error)) << error;
        const long at = heard_start(d.sound, effect, h.frame * MIX_FRAME_SAMPLES);
        EXPECT_EQ(at, h.frame * MIX_FRAME_SAMPLES);
        explosions += h.effect == 2;
    }
    EXPECT_EQ(explosions, 3);

    // A range is that stretch of the whole clip, sound included; a range past the end stops there.
    const long total = static_cast<long>(seen.size());
    struct Range {
        long from, to, first, last;
    };
    for (const Range& r : {Range{100, 180, 100, 180}, Range{total - 5, total + 100, total - 5, total - 1}}) {
        SCOPED_TRACE("from " + std::to_string(r.from) + " to " + std::to_string(r.to));
        ASSERT_EQ(render(game, "part.mkv", 1, r.from, r.to), RENDER_DONE);
        std::vector<uint64_t> part;
        const Decoded p = decode_fingerprints("part.mkv", part);
        EXPECT_EQ(part, std::vector<uint64_t>(seen.begin() + r.first, seen.begin() + r.last + 1));
        const auto sound_at = [](long frame) { return static_cast<long>(frame * MIX_FRAME_SAMPLES * 2); };
        EXPECT_TRUE(p.sound == std::vector<int16_t>(d.sound.begin() + sound_at(r.first),
                                                    d.sound.begin() + sound_at(r.last + 1)));
    }

    // The music is what a render with it adds to the effects alone: it plays from the first frame
    // to the game over, and stops there.
    scan_music_from_game_data();
    ASSERT_EQ(render(game, "music.mkv"), RENDER_DONE);
    Decoded with;
    ASSERT_TRUE(decode_video("music.mkv", with, [](long, const uint32_t*, int) {}, false));
    ASSERT_EQ(with.sound.size(), d.sound.size());
    long silent_frames_in_game = 0;
    for (long f = 0; f < total; f++) {
        long music = 0;
        for (long i = f * MIX_FRAME_SAMPLES * 2; i < (f + 1) * MIX_FRAME_SAMPLES * 2; i++)
            music += std::abs(with.sound[static_cast<size_t>(i)] - d.sound[static_cast<size_t>(i)]);
        if (f < clip.game_over)
            silent_frames_in_game += music == 0;
        else
            EXPECT_EQ(music, 0) << "music in frame " << f << ", after the game over";
    }
    EXPECT_EQ(silent_frames_in_game, 0);
}

TEST_F(RenderTest, TheSameReplayGivesTheSameFileWhateverRanBefore)
{
    const std::string game = record_game();
    ASSERT_GE(music_track_count, 2);
    ASSERT_EQ(render(game, "first.mkv"), RENDER_DONE);
    // Other looks and tracks would come out of other states of the streams.
    effect_random_seed(world.random, 12345, 67890, 13579);
    for (int i = 0; i < 77; i++)
        effect_random_next(world.random);
    game_random_seed(world.random, 4242);
    skip_to_main_menu();
    ASSERT_EQ(render(game, "second.mkv"), RENDER_DONE);
    const std::string first = read_file("first.mkv");
    EXPECT_GT(first.size(), 100000u);
    EXPECT_TRUE(first == read_file("second.mkv")) << "two renders of one replay differ";
}

TEST_F(RenderTest, EachFormatHoldsItsCodecsAndTheGamesPictures)
{
    const std::string game = record_game();
    const Clip clip = play_clip(game, true);
    struct Case {
        const char* file;
        const char* video;
        const char* audio;   // "" for none
        double max_difference;
    };
    const Case cases[] = {
        {"clip.webm", "vp9", "opus", 6},
        {"clip.mp4", "h264", "aac", 6},
        {"clip.GIF", "gif", "", 4},
        {"clip.mkv", "ffv1", "flac", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(render(game, c.file, 2, 0, 39), RENDER_DONE);
        double worst = 0;
        Decoded d;
        ASSERT_TRUE(decode_video(c.file, d, [&](long i, const uint32_t* pixels, int stride) {
            // Lossless, the picture is whole blocks of the game's pixels; lossy, it is near them.
            Frame p = c.max_difference == 0 ? unscaled(pixels, stride, 2) : Frame{};
            for (int y = 0; c.max_difference > 0 && y < 240; y++)
                for (int x = 0; x < 320; x++)
                    p.push_back(pixels[(2 * y) * stride + 2 * x] & 0xFFFFFF);
            worst = p.empty() ? 1e9 : std::max(worst, mean_difference(p, clip.pictures[static_cast<size_t>(i)]));
        }));
        EXPECT_EQ(d.video_codec, c.video);
        EXPECT_EQ(d.audio_codec, c.audio);
        EXPECT_EQ(d.width, 640);
        EXPECT_EQ(d.height, 480);
        EXPECT_EQ(d.frames, 40);
        EXPECT_LE(worst, c.max_difference);
        // Lossy codecs pad their sound to whole packets of their own.
        if (*c.audio != '\0') {
            EXPECT_NEAR(static_cast<double>(d.sound.size() / 2), 40.0 * MIX_FRAME_SAMPLES, 2048.0);
        }
    }
}

TEST_F(RenderTest, AShotIsThatFrameOfTheLosslessVideo)
{
    const std::string game = record_game();
    without_music();
    ASSERT_EQ(render(game, "game.mkv"), RENDER_DONE);
    std::vector<uint64_t> video;
    Decoded d;
    ASSERT_TRUE(decode_video("game.mkv", d, [&](long, const uint32_t* pixels, int stride) {
        video.push_back(fingerprint(unscaled(pixels, stride, 1)));
    }));
    const long frames = static_cast<long>(video.size());
    ASSERT_GT(frames, 300);
    FILE* null = std::fopen("/dev/null", "w");
    // Both ends, either side of a snapshot, the middle and the game-over screen, in no order.
    for (long f : {frames / 2, 0L, 41L, 39L, 40L, 1L, frames - 1, frames - RENDER_GAME_OVER_FRAMES, 200L}) {
        // One of them enlarged, each pixel a 3 x 3 block.
        const int scale = f == 200 ? 3 : 1;
        ShotRequest shot{game, "shot.png", f, scale};
        ASSERT_EQ(shot_replay(shot, null), EXIT_MATCH) << f;
        std::vector<uint64_t> picture;
        Decoded p;
        ASSERT_TRUE(decode_video("shot.png", p, [&](long, const uint32_t* pixels, int stride) {
            picture.push_back(fingerprint(unscaled(pixels, stride, scale)));
        }));
        ASSERT_EQ(picture.size(), 1u) << f;
        EXPECT_EQ(p.width, 320 * scale);
        EXPECT_EQ(picture[0], video[static_cast<size_t>(f)]) << "frame " << f;
    }
    // Past the end: refused, and nothing written.
    ShotRequest past{game, "past.png", frames, 1};
    EXPECT_EQ(shot_replay(past, null), EXIT_UNREADABLE);
    EXPECT_FALSE(fs::exists("past.png"));
    std::fclose(null);
}

TEST(ShotArgs, OptionsAreReadOrRefused)
{
    const ToolOptions o = parse_tool_options({"shot", "replay0", "--at", "400", "out.png", "--scale", "3"});
    ASSERT_EQ(o.error, "");
    const ShotRequest& r = o.shot;
    EXPECT_EQ(r.replay, "replay0");
    EXPECT_EQ(r.out, "out.png");
    EXPECT_EQ(r.at, 400);
    EXPECT_EQ(r.scale, 3);
    const std::vector<std::vector<std::string>> refused = {
        {"shot", "replay0", "out.png"},                         // no frame
        {"shot", "replay0", "--at", "-1", "out.png"},
        {"shot", "replay0", "--at", "5"},                       // no picture file
        {"shot", "replay0", "--at", "5", "out.png", "--scale", "9"},
        {"shot", "replay0", "--at", "5", "out.png", "--from", "2"},
    };
    for (const auto& args : refused)
        EXPECT_NE(parse_tool_options(args).error, "") << args.size();
}

TEST_F(RenderTest, RequestsThatCannotBeMadeFailWithoutLeavingAFile)
{
    const std::string game = record_game();
    write_file("stub", "not a replay");
    fs::create_directory("folder");
    write_file("locked.mkv", "keep me");
    chmod("locked.mkv", 0444);
    struct Case {
        const char* what;
        const char* replay;
        const char* out;
        long from;
    };
    const Case cases[] = {
        {"an unknown extension", "game", "clip.avi", 0},
        {"no extension", "game", "clip", 0},
        {"a missing replay", "nothing-here", "clip.mkv", 0},
        {"a file that is no replay", "stub", "clip.mkv", 0},
        {"a folder that does not exist", "game", "no/such/folder/clip.mkv", 0},
        {"a folder under OUT's name", "game", "folder.mkv", 0},
        {"a read-only file", "game", "locked.mkv", 0},
        {"a start past the end", "game", "clip.mkv", 100000},
    };
    fs::rename("folder", "folder.mkv");
    const auto listing = [] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("."))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(render(c.replay, c.out, 1, c.from), RENDER_FAILED);
        EXPECT_EQ(listing(), before);
    }
    EXPECT_EQ(read_file("locked.mkv"), "keep me");
}

namespace {

// A screen's hash over 0x00RRGGBB pixels, leaving out the rows an overlay may cover.
struct RowMask {
    int from = 0, to = 0;   // rows from .. to - 1 are left out
};

template <typename PixelAt>
uint64_t hash_rows(PixelAt pixel_at, std::initializer_list<RowMask> masks)
{
    uint64_t h = 1469598103934665603u;
    for (int y = 0; y < 240; y++) {
        bool masked = false;
        for (const RowMask& m : masks)
            masked = masked || (y >= m.from && y < m.to);
        if (masked)
            continue;
        for (int x = 0; x < 320; x++)
            h = (h ^ pixel_at(x, y)) * 1099511628211u;
    }
    return h;
}

// The rows of the game's own replay overlay (its notice on top, its mode label above the bar) and
// of a video's title card, each with its outline.
RowMask overlay_top() { return {0, 20}; }
RowMask overlay_label() { return {replay_label_y() - 1, replay_label_y() + 20}; }
RowMask title_card() { return {TITLE_CARD_Y - 1, TITLE_CARD_Y + 20}; }

struct SeenFrame {
    bool compared = false;        // false: a picture with the pause menu over it
    uint64_t without_overlay = 0;
    uint64_t without_card = 0;
    uint64_t whole = 0;
    int32_t inputFrames = 0;      // of a replay: frames of its input played, which time the title card
};

SeenFrame seen_now()
{
    const std::vector<uint32_t>& rgb = screen_colours();
    const auto at = [&](int x, int y) { return rgb[picture_row(screen, y)[x]]; };
    SeenFrame f;
    f.compared = world.screen.paused == 0;
    f.without_overlay = hash_rows(at, {overlay_top(), overlay_label()});
    f.without_card = hash_rows(at, {title_card()});
    f.whole = hash_rows(at, {});
    f.inputFrames = world.replay.framesPlayed;
    return f;
}

std::vector<SeenFrame>* seen_frames = nullptr;

// After every frame that ran the game step (a paused frame does not: the replay never sees it),
// while a game is on the screen.
void note_game_frame()
{
    if (seen_frames == nullptr || world.screen.frameRanPauseMenu == 1)
        return;
    if (world.screen.screenState != SCREEN_PLAYING && world.screen.screenState != SCREEN_SHIP_LOST)
        return;
    seen_frames->push_back(seen_now());
}

}  // namespace

// A live game with pauses, its replay played in the game and its rendered video show the same
// pictures frame for frame: the landscapes, colours and track follow the game's seed, and the
// pauses move none of them.
TEST_F(RenderTest, ALiveGameItsReplayAndItsVideoLookAlike)
{
    skip_to_main_menu();
    world.gameRecord.recordSlot = 1;
    std::vector<SeenFrame> live, replayed;
    // Started as a player starts it, from the clock; every respawn after a pause draws the
    // colours of its landscape anew.
    start_game_through_menus(GAME_MODE_ARCADE);
    ASSERT_FALSE(HasFatalFailure());
    const int32_t live_track = world.sound.track;
    live.push_back(seen_now());   // the picture the game starts with
    seen_frames = &live;
    after_each_frame = note_game_frame;
    Pilot pilot{std::mt19937(11)};
    pilot.careful = true;
    pilot.maxFrames = 500;
    Outcome o;
    pilot.play(o, 15);
    after_each_frame = nullptr;
    seen_frames = nullptr;
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(o.pauses, 3);
    EXPECT_EQ(o.byLandscape + o.bySide + o.byTime, 3) << "three landscapes begun, two of them after pauses";
    leave_the_game_end();
    if (world.screen.screenState == SCREEN_HIGH_SCORES)
        tap(KEY_SPACE);
    run_frames(5);
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);

    // The replay, as the main menu's "Replay Game" plays it.
    world.menus.replaySlot = 1;
    world.screen.menuCursor = 4;
    set_key(KEY_X, true);
    run_frames(1);
    release_all_keys();
    ASSERT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
    EXPECT_EQ(world.sound.track, live_track) << "the same music";
    replayed.push_back(seen_now());
    seen_frames = &replayed;
    after_each_frame = note_game_frame;
    for (int n = 0; world.gameRecord.playMode == PLAY_MODE_PLAYBACK && n < 20000; n++)
        run_watched_frame();
    after_each_frame = nullptr;
    seen_frames = nullptr;

    // The replay shows what the game showed, its overlay aside.
    const std::vector<SeenFrame>& live_played = live;
    ASSERT_EQ(replayed.size(), live_played.size());
    long compared = 0;
    for (size_t i = 0; i < live_played.size(); i++) {
        if (!live_played[i].compared)
            continue;
        compared++;
        ASSERT_EQ(replayed[i].without_overlay, live_played[i].without_overlay) << "frame " << i;
    }
    EXPECT_GT(compared, 400);

    // The video, at twice the size, is the game's picture: whole after its title card.
    ASSERT_EQ(render(replay_slot_name(1), "game.mkv", 2), RENDER_DONE);
    long checked = 0;
    Decoded d;
    ASSERT_TRUE(decode_video("game.mkv", d, [&](long i, const uint32_t* pixels, int stride) {
        const Frame p = unscaled(pixels, stride, 2);
        ASSERT_FALSE(p.empty()) << "frame " << i << " is not made of 2 x 2 blocks";
        if (i >= static_cast<long>(live_played.size()) || !live_played[static_cast<size_t>(i)].compared)
            return;
        const auto at = [&](int x, int y) { return p[static_cast<size_t>(y * 320 + x)]; };
        const SeenFrame& want = live_played[static_cast<size_t>(i)];
        // The card stays over the first frames of input, however many frames the ship was lost in
        // among them (no input is played while it is).
        if (replayed[static_cast<size_t>(i)].inputFrames < TITLE_CARD_FRAMES || i == 0)
            ASSERT_EQ(hash_rows(at, {title_card()}), want.without_card) << "frame " << i;
        else
            ASSERT_EQ(hash_rows(at, {}), want.whole) << "frame " << i;
        checked++;
    }));
    EXPECT_EQ(checked, compared);
}

// The landscapes and the track a replay shows do not depend on the order in which a folder lists
// the level scripts and music: two copies of the data, written in opposite orders on a file system
// that lists the newest first, make one video.
TEST_F(RenderTest, DataWrittenInAnotherOrderMakesTheSameVideo)
{
    const fs::path shm = "/dev/shm";
    if (!fs::is_directory(shm))
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    const fs::path data(CLIFFHOP_GAME_DATA);
    const fs::path here = fs::current_path();
    const fs::path root = shm / ("cliffhop-order-" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::vector<std::string> listed[2];
    for (int copy = 0; copy < 2; copy++) {
        const fs::path dir = root / std::to_string(copy);
        fs::create_directories(dir);
        for (const char* entry : {"Images", "font", "sounds"})
            fs::create_symlink(data / entry, dir / entry);
        for (const char* folder : {"bscript", "music"}) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(data / folder))
                files.push_back(e.path());
            std::sort(files.begin(), files.end());
            if (copy == 1)
                std::reverse(files.begin(), files.end());
            fs::create_directory(dir / folder);
            for (const fs::path& f : files)
                fs::copy_file(f, dir / folder / f.filename());
        }
        write_file((dir / "musicdir.cfg").string(), "music\n");
        for (const auto& e : fs::directory_iterator(dir / "bscript"))
            listed[copy].push_back(e.path().filename());
    }
    ASSERT_GE(listed[0].size(), 3u);
    ASSERT_NE(listed[0], listed[1]) << "the two copies list their level scripts alike";

    const std::string replay = (data / "demos" / "arcade.replay").string();
    std::string videos[2];
    for (int copy = 0; copy < 2; copy++) {
        fs::current_path(root / std::to_string(copy));
        level_files_scan();
        scan_music();
        ASSERT_GE(music_track_count, 2);
        const std::string out = (here / ("copy" + std::to_string(copy) + ".mkv")).string();
        EXPECT_EQ(render(replay, out, 1, 0, 600), RENDER_DONE);
        videos[copy] = read_file(out);
        fs::current_path(here);
    }
    fs::remove_all(root);
    EXPECT_GT(videos[0].size(), 100000u);
    EXPECT_TRUE(videos[0] == videos[1]) << "the copies make different videos";
}

TEST(RenderArgs, OptionsAreReadOrRefused)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int scale;
        long from, to;
    };
    const Case cases[] = {
        {{"r", "o.mkv"}, true, 3, 0, -1},
        {{"--scale", "1", "r", "o.mkv", "--from", "40", "--to", "80"}, true, 1, 40, 80},
        {{"r", "o.mkv", "--to", "0"}, true, 3, 0, 0},
        {{"r", "o.mkv", "--scale", "8"}, true, 8, 0, -1},
        {{"r", "o.mkv", "--scale", "9"}, false, 0, 0, 0},
        {{"r", "o.mkv", "--scale", "0"}, false, 0, 0, 0},
        {{"r", "o.mkv", "--scale", "2x"}, false, 0, 0, 0},
        {{"r", "o.mkv", "--from", "-1"}, false, 0, 0, 0},
        {{"r", "o.mkv", "--from", "9", "--to", "8"}, false, 0, 0, 0},
        {{"r", "o.mkv", "--to"}, false, 0, 0, 0},
        {{"r", "o.mkv", "--fast"}, false, 0, 0, 0},
        {{"r"}, false, 0, 0, 0},
        {{"r", "o.mkv", "p.mkv"}, false, 0, 0, 0},
        {{"r", "--captions", "o.mkv"}, true, 3, 0, -1},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        RenderRequest r;
        std::string problem;
        ASSERT_EQ(parse_render_args(c.args, r, problem), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(problem.empty());
            continue;
        }
        EXPECT_EQ(r.replay, "r");
        EXPECT_EQ(r.out, "o.mkv");
        EXPECT_EQ(r.scale, c.scale);
        EXPECT_EQ(r.from, c.from);
        EXPECT_EQ(r.to, c.to);
        EXPECT_EQ(r.captions, joined.find("--captions") != std::string::npos);
    }
}

TEST(ClipPalette, AFewColoursStayExactManyAreCutDownClosely)
{
    std::vector<uint32_t> rgb(PIXEL_VALUES);
    for (size_t v = 0; v < PIXEL_VALUES; v++)
        rgb[v] = static_cast<uint32_t>((v >> 11) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3);

    std::vector<uint64_t> few(PIXEL_VALUES, 0);
    for (size_t v : {0x0000u, 0xF800u, 0x07E0u, 0xFFFFu})
        few[v] = 1000 + v;
    ClipPalette p = make_clip_palette(rgb, few);
    for (size_t v = 0; v < PIXEL_VALUES; v++)
        if (few[v] != 0) {
            EXPECT_EQ(p.argb[p.index_of[v]], 0xFF000000u | rgb[v]) << v;
        }
    EXPECT_EQ(p.argb[CLIP_PALETTE_TRANSPARENT] >> 24, 0u);

    // Every value of the screen, the commonest by far a single dark blue: it keeps its colour.
    std::vector<uint64_t> all(PIXEL_VALUES, 1);
    all[0x0010] = 100000000;
    p = make_clip_palette(rgb, all);
    EXPECT_EQ(p.argb[p.index_of[0x0010]], 0xFF000000u | rgb[0x0010]);
    int worst = 0;
    for (size_t v = 0; v < PIXEL_VALUES; v++) {
        EXPECT_LT(p.index_of[v], CLIP_PALETTE_COLOURS);
        for (int k = 0; k < 24; k += 8)
            worst = std::max(worst, std::abs(static_cast<int>(p.argb[p.index_of[v]] >> k & 0xFF) -
                                             static_cast<int>(rgb[v] >> k & 0xFF)));
    }
    EXPECT_LE(worst, 40);
}
