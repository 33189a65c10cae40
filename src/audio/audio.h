// Sound effects and music.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <SDL_mixer.h>

constexpr int EFFECT_COUNT = 9;
constexpr int MUSIC_TRACKS_MAX = 64;
constexpr int MUSIC_PATH_MAX = 255;

extern int32_t audioAvailable;
extern Mix_Chunk* effects[EFFECT_COUNT];
extern const char effect_file_names[EFFECT_COUNT][20];
extern std::vector<std::string> music_list;
extern int32_t music_track_count;
extern Mix_Music* current_track;

void start_audio();
void scan_music();
void load_effects();
void play_sound(int id);
void play_random_music();
void stop_music();
void apply_sfx_volume();
void apply_music_volume();
void stop_audio();
