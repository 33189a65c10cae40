// Sound effects and music: the music folder scan, effect loading and its notice, music starts and volumes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "fixture.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

void touch(const std::string& path)
{
    write_file(path, "");
}

uint32_t le(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

TEST(MusicScan, TheFirstWordOfTheFirstMeaningfulLineNamesTheFolder)
{
    struct Case {
        const char* what;
        const char* cfg;   // nullptr: no musicdir.cfg at all
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no file", nullptr, {"music/x.ogg"}},
        {"comments, blanks, two words", "# where the songs are\n\n  \t\n  tunes   second\nmusic\n", {"tunes/x.ogg"}},
        {"only comments", "# nothing here\n   \n#music2\n", {"music/x.ogg"}},
        {"a folder that does not exist", "nowhere\n", {}},
        {"no line end", "tunes", {"tunes/x.ogg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work(false);
        fs::create_directory("music");
        fs::create_directory("tunes");
        touch("music/x.ogg");
        touch("tunes/x.ogg");
        if (c.cfg != nullptr)
            write_file("musicdir.cfg", c.cfg);

        scan_music();
        EXPECT_EQ(music_list, c.expected);
        EXPECT_EQ(music_track_count, static_cast<int32_t>(c.expected.size()));
    }
}

TEST(MusicScan, OnlyMusicExtensionsAreListedInAnyCase)
{
    TempWorkDir work(false);
    fs::create_directory("music");
    for (const char* name : {"a.OGG", "b.txt", "c.Mp3", "README", "d.mod.bak", "e.It", "f.xM", "g.MOD", "h.", "mod"})
        touch(std::string("music/") + name);

    scan_music();
    // In the order of their names, whatever order the folder lists them in.
    EXPECT_EQ(music_list,
              (std::vector<std::string>{"music/a.OGG", "music/c.Mp3", "music/e.It", "music/f.xM", "music/g.MOD"}));
    EXPECT_EQ(music_track_count, 5);
}

TEST(MusicScan, AtMostSixtyFourTracksAreListed)
{
    TempWorkDir work(false);
    fs::create_directory("music");
    std::set<std::string> made;
    for (int i = 69; i >= 0; i--) {
        touch("music/t" + std::to_string(i) + ".ogg");
        made.insert("music/t" + std::to_string(i) + ".ogg");
    }

    scan_music();
    EXPECT_EQ(music_track_count, 64);
    // The first 64 by name.
    EXPECT_EQ(music_list, std::vector<std::string>(made.begin(), std::next(made.begin(), 64)));
}

TEST(MusicScan, APathTooLongForItsSlotIsLeftOutNotCut)
{
    TempWorkDir work(false);
    const std::string dir(200, 'd');
    fs::create_directory(dir);
    write_file("musicdir.cfg", dir + "\n");
    const std::string fits = std::string(50, 'a') + ".ogg";       // 200 + 1 + 54 = 255 characters
    const std::string too_long = std::string(51, 'b') + ".ogg";   // 256 characters
    touch(dir + "/" + fits);
    touch(dir + "/" + too_long);

    scan_music();
    EXPECT_EQ(music_list, std::vector<std::string>{dir + "/" + fits});
    EXPECT_EQ(music_track_count, 1);
}

TEST(SoundData, EveryEffectIsA22050HzSixteenBitWaveThatNeitherClipsNorIsSilent)
{
    for (const char* name : effect_file_names) {
        SCOPED_TRACE(name);
        std::string wav = read_file(std::string(CLIFFHOP_GAME_DATA) + "/sounds/" + name);
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(wav, 20, 2), 1u);       // PCM
        EXPECT_EQ(le(wav, 22, 2), 1u);       // mono
        EXPECT_EQ(le(wav, 24, 4), 22050u);
        EXPECT_EQ(le(wav, 34, 2), 16u);
        EXPECT_EQ(wav.substr(36, 4), "data");
        ASSERT_EQ(le(wav, 40, 4), wav.size() - 44);
        int peak = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int16_t>(le(wav, i, 2))));
        EXPECT_LT(peak, 32000);
        EXPECT_GT(peak, 16000);
    }
}

using Audio = GameTest;

// What the world on the screen asked for, played by the mixer as the main loop plays it.
void hear(World& w)
{
    play_world_events(w);
    w.events.count = 0;
}

TEST_F(Audio, StartUpLoadsEveryEffectAndFindsTheTracks)
{
    EXPECT_EQ(audioAvailable, 1);
    EXPECT_EQ(audio_notice, "");
    for (int id = 0; id < EFFECT_COUNT; id++) {
        ASSERT_TRUE(sound_loaded(id)) << effect_file_names[id];
        EXPECT_EQ(sound_volume(id), effect_mix_volume(64));
    }
    EXPECT_EQ(music_volume(), 64);
    ASSERT_GE(music_track_count, 3);
    for (const std::string& path : music_list) {
        EXPECT_TRUE(music_file_playable(path)) << path;
    }

    world_sound(world, SOUND_LEVEL_BONUS);
    hear(world);
    EXPECT_GE(channels_playing(-1), 1);
    world.gameRecord.sfxVolume = 100;
    volumes_changed(world);
    hear(world);
    for (int id = 0; id < EFFECT_COUNT; id++)
        EXPECT_EQ(sound_volume(id), effect_mix_volume(100));
}

TEST_F(Audio, EachStartOfMusicPicksAFreshTrackAndKeepsItLooping)
{
    effect_random_seed(world.random, 11, 22, 33);
    effect_random_range(world.random, 0, music_track_count - 1);
    effect_random_range(world.random, 0, music_track_count - 1);
    const uint32_t after_two_picks = effect_random_next(world.random);
    effect_random_seed(world.random, 11, 22, 33);

    play_random_music(world);

    hear(world);
    EXPECT_EQ((music_playing() ? 1 : 0), 1);
    EXPECT_GE(music_track_playing(), 0);
    play_random_music(world);
    hear(world);
    EXPECT_EQ((music_playing() ? 1 : 0), 1);
    EXPECT_GE(music_track_playing(), 0);
    // One draw from the effect stream per start, and none from the game stream.
    EXPECT_EQ(effect_random_next(world.random), after_two_picks);

    stop_music(world);

    hear(world);
    EXPECT_EQ((music_playing() ? 1 : 0), 0);
}

// The game's track is one draw of the effect stream whether or not anything plays, so that the
// looks after it do not depend on the audio; the player's own change of music draws nothing and
// takes the next track round.
TEST_F(Audio, AGamesTrackIsOneDrawHeardOrNotAndAskingForAnotherDrawsNothing)
{
    ASSERT_GE(music_track_count, 2);
    for (const int16_t volume : {0, 64}) {
        SCOPED_TRACE("music volume " + std::to_string(volume));
        world.gameRecord.musicVolume = volume;
        apply_music_volume(volume);
        effect_random_seed(world.random, 7, 70, 700);
        const int32_t pick = effect_random_range(world.random, 0, music_track_count - 1);
        const uint32_t after = effect_random_next(world.random);
        effect_random_seed(world.random, 7, 70, 700);
        play_random_music(world);
        hear(world);
        EXPECT_EQ(music_track_playing(), volume == 0 ? -1 : pick);
        EXPECT_EQ(effect_random_next(world.random), after);
    }
    effect_random_seed(world.random, 7, 70, 700);
    const uint32_t untouched = effect_random_next(world.random);
    effect_random_seed(world.random, 7, 70, 700);
    const int32_t first = music_track_playing();
    for (int i = 1; i <= music_track_count; i++) {
        play_next_music(world);
        hear(world);
        EXPECT_EQ(music_track_playing(), (first + i) % music_track_count);
        EXPECT_TRUE(music_playing());
    }
    EXPECT_EQ(effect_random_next(world.random), untouched);
}

// The title and the menus have music too, at the music volume; none while it is 0, and it starts
// when the player turns it up.
TEST_F(Audio, TheTitleAndTheMenusPlayMusic)
{
    EXPECT_FALSE(music_playing()) << "before the first frame";
    run_frames(1);
    EXPECT_TRUE(music_playing());
    EXPECT_EQ(music_volume(), world.gameRecord.musicVolume);
    skip_to_main_menu();
    EXPECT_TRUE(music_playing());

    stop_music(world);

    hear(world);
    world.gameRecord.musicVolume = 0;
    apply_music_volume(0);
    // A game and its end bring the menus back, which ask for music again.
    start_new_game(world, GAME_MODE_CLASSIC, ticks_ms());
    stop_music(world);
    hear(world);
    world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
    run_frames(5);
    EXPECT_FALSE(music_playing());
    world.gameRecord.musicVolume = 1;
    apply_music_volume(1);
    run_frames(1);
    EXPECT_TRUE(music_playing());
}

int open_descriptors()
{
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        n++;
    }
    return n;
}

// A track is played only from a regular file, a file the mixer cannot play is closed again, and
// a folder name cut short by a NUL byte is not taken: starts of music neither wait for ever nor
// leave descriptors open.
TEST_F(Audio, TracksComeOnlyFromRegularFilesAndLeaveNoDescriptorOpen)
{
    struct Case {
        const char* what;
        std::string cfg;
        void (*make)();
        const char* message;   // a line start-up prints, or nullptr
        bool plays;
    };
    const Case cases[] = {
        {"a NUL byte in the folder name", std::string("mus\0ic\n", 7), [] { write_file("mus/a.ogg", "x"); },
         "musicdir.cfg names no usable folder (it holds a NUL byte): playing music from music.\n", true},
        {"a FIFO named like a track", "songs\n", [] { ASSERT_EQ(mkfifo("songs/a.ogg", 0644), 0); }, nullptr, false},
        {"a folder named like a track", "songs\n", [] { fs::create_directory("songs/a.ogg"); }, nullptr, false},
        {"a file too short to be music", "songs\n", [] { write_file("songs/a.mod", "xy"); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("mus");
        fs::remove_all("songs");
        fs::create_directory("mus");
        fs::create_directory("songs");
        c.make();
        fs::remove("musicdir.cfg");   // the link to the game's own, which stays as it is
        write_file("musicdir.cfg", c.cfg);
        testing::internal::CaptureStdout();
        scan_music();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said, c.message == nullptr ? "" : c.message);
        ASSERT_GE(music_track_count, 1);

        // The first start releases the track of the case before; a playing track holds its file open.
        play_random_music(world);
        hear(world);
        const int after_one = open_descriptors();
        for (int i = 0; i < 5; i++) {
            play_random_music(world);
            hear(world);
        }
        EXPECT_EQ((music_playing() ? 1 : 0), c.plays ? 1 : 0);
        EXPECT_EQ(open_descriptors(), after_one);
        stop_music(world);
        hear(world);
    }
}

TEST_F(Audio, MusicVolumeZeroStartsNoMusicAndRaisingItStartsNone)
{
    world.gameRecord.musicVolume = 0;
    apply_music_volume(0);
    play_random_music(world);
    hear(world);
    EXPECT_EQ((music_playing() ? 1 : 0), 0);

    world.gameRecord.musicVolume = 1;
    apply_music_volume(1);
    EXPECT_EQ((music_playing() ? 1 : 0), 0);
    play_random_music(world);
    hear(world);
    EXPECT_EQ((music_playing() ? 1 : 0), 1);
    EXPECT_EQ(music_volume(), 1);
}

TEST(AudioOff, AMissingEffectShowsItsNoticeAndSilencesTheRun)
{
    use_dummy_drivers();
    TempWorkDir work(false);
    const fs::path data(CLIFFHOP_GAME_DATA);
    for (const char* entry : {"Images", "font", "bscript", "music", "musicdir.cfg"})
        fs::create_symlink(data / entry, entry);
    fs::create_directory("sounds");
    for (const char* name : effect_file_names) {
        if (std::string(name) != "beep1.wav")
            fs::copy_file(data / "sounds" / name, fs::path("sounds") / name);
    }

    ASSERT_EQ(startup_game(), 0);
    EXPECT_EQ(audio_notice, "Couldn't load: sounds/beep1.wav\n");
    EXPECT_EQ(audioAvailable, 0);
    for (int id = 0; id < EFFECT_COUNT; id++)
        EXPECT_EQ(sound_loaded(id), id < 4) << effect_file_names[id];

    world_sound(world, SOUND_LEVEL_BONUS);
    hear(world);
    EXPECT_EQ(channels_playing(-1), 0);
    play_random_music(world);
    hear(world);
    EXPECT_EQ((music_playing() ? 1 : 0), 0);
    EXPECT_EQ(music_track_playing(), -1);

    // The options still change both volumes.
    world.gameRecord.sfxVolume = 5;
    world.gameRecord.musicVolume = 7;
    volumes_changed(world);
    hear(world);
    EXPECT_EQ(sound_volume(0), effect_mix_volume(5));
    EXPECT_EQ(sound_volume(3), effect_mix_volume(5));
    EXPECT_EQ(music_volume(), 7);
    shutdown_game();
}

TEST_F(Audio, AFramesEventsAreWhatTheWorldAskedForInOrderAndOnlyOnAChange)
{
    effect_random_seed(world.random, 5, 50, 500);
    const int32_t track = effect_random_range(world.random, 0, music_track_count - 1);
    effect_random_seed(world.random, 5, 50, 500);
    world.events.count = 0;
    world_sound(world, SOUND_MENU_MOVE);
    play_random_music(world);
    stop_music(world);
    engine_hum_update(world, true);
    engine_hum_update(world, true);   // still humming: nothing new to hear
    engine_hum_update(world, false);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {WORLD_EVENT_SOUND, SOUND_MENU_MOVE}, {WORLD_EVENT_MUSIC_STOP, 0}, {WORLD_EVENT_MUSIC, track},
        {WORLD_EVENT_MUSIC_STOP, 0},          {WORLD_EVENT_HUM, 1},        {WORLD_EVENT_HUM, 0}};
    std::vector<std::pair<int32_t, int32_t>> asked;
    for (int32_t i = 0; i < world.events.count; i++)
        asked.emplace_back(world.events.list[static_cast<size_t>(i)].kind, world.events.list[static_cast<size_t>(i)].value);
    EXPECT_EQ(asked, expected);
    // Nothing sounds until the events are played; then exactly what they say.
    EXPECT_EQ(channels_playing(-1), 0);
    EXPECT_FALSE(music_playing());
    hear(world);
    EXPECT_GE(channels_playing(-1), 1);
    EXPECT_FALSE(music_playing()) << "started, then stopped";
    EXPECT_FALSE(engine_hum_sounding());
}

namespace {

bool hum_sounds()
{
    return channels_playing(ENGINE_HUM_CHANNEL) == 1 && channel_sound(ENGINE_HUM_CHANNEL) == 0;
}

}  // namespace

TEST_F(Audio, TheEngineHumsWhileTheShipThrustsOnAChannelOfItsOwn)
{
    skip_to_main_menu();
    start_new_game(world, GAME_MODE_ARCADE, ticks_ms());
    draw_screen();
    world.gameRecord.sfxVolume = 90;
    apply_sfx_volume(90);
    run_frames(2);
    EXPECT_FALSE(world.sound.humOn);
    EXPECT_FALSE(hum_sounds());

    set_key(KEY_X, true);
    run_frames(3);
    EXPECT_TRUE(world.sound.humOn);
    EXPECT_TRUE(hum_sounds());
    EXPECT_EQ(sound_volume(0), effect_mix_volume(90)) << "at the effects volume";
    // Every effect still finds a free channel of its own, and none takes the hum's.
    world.events.count = 0;
    for (int id = 1; id < EFFECT_COUNT; id++)
        world_sound(world, static_cast<Sound>(id));
    hear(world);
    EXPECT_EQ(channels_playing(-1), EFFECT_COUNT);
    EXPECT_TRUE(hum_sounds());

    set_key(KEY_X, false);
    run_frames(1);
    EXPECT_FALSE(world.sound.humOn);
    EXPECT_EQ(channels_playing(ENGINE_HUM_CHANNEL), 0);

    // A pause silences it, and so does the end of the ship.
    set_key(KEY_X, true);
    run_frames(1);
    ASSERT_TRUE(world.sound.humOn);
    set_key(KEY_ESCAPE, true);
    run_frames(1);
    ASSERT_EQ(world.screen.paused, 1);
    EXPECT_FALSE(world.sound.humOn);
    run_frames(2);
    EXPECT_FALSE(hum_sounds());
    set_key(KEY_ESCAPE, false);
    run_frames(1);
    set_key(KEY_ESCAPE, true);
    run_frames(1);
    ASSERT_EQ(world.screen.paused, 0);
    run_frames(1);
    EXPECT_TRUE(hum_sounds());
    world.ship.x = 400 << 16;   // off the side: lost
    run_frames(1);
    ASSERT_EQ(world.screen.screenState, SCREEN_SHIP_LOST);
    EXPECT_FALSE(world.sound.humOn);
    EXPECT_FALSE(hum_sounds());
    release_all_keys();
}

TEST_F(Audio, AReplayedThrustHumsToo)
{
    // Thirty frames of thrust, then thirty without.
    write_replay_file("thrust", GAME_MODE_ARCADE, {{30, 0x01}, {30, 0x00}}, true);

    skip_to_main_menu();
    ASSERT_EQ(start_replay(world, "thrust"), 1);
    draw_screen();
    run_frames(10);
    EXPECT_TRUE(world.sound.humOn);
    EXPECT_TRUE(hum_sounds());
    run_frames(25);
    EXPECT_FALSE(world.sound.humOn);
    EXPECT_FALSE(hum_sounds());
}

// An effect on any channel takes the first free one past the hum's, as the mixer itself would; with
// every channel busy the effect is dropped before the mixer has to say so through SDL's error
// string, which the SDL 1.2-on-SDL 2 layer allocates anew each time, in the middle of a frame.
TEST_F(Audio, AnyChannelIsTheFirstFreeOnePastTheHumsAndNoneFreeDropsTheEffect)
{
    halt_channel(-1);
    const int count = mixing_channel_count();
    ASSERT_EQ(count, EFFECT_CHANNELS + 1);
    for (int i = 1; i < count; i++) {
        play_sound_on(1, -1, -1);
        EXPECT_EQ(channels_playing(i), 1) << "channel " << i;
    }
    EXPECT_EQ(channels_playing(ENGINE_HUM_CHANNEL), 0);
    const std::string error = platform_error();
    play_sound_on(2, -1, 0);
    EXPECT_EQ(channels_playing(-1), count - 1);
    EXPECT_EQ(platform_error(), error);
    halt_channel(4);
    play_sound_on(2, -1, -1);
    EXPECT_EQ(channel_sound(4), 2);
    EXPECT_EQ(channels_playing(-1), count - 1);
    halt_channel(-1);
}
