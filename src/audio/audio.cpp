// STUB: to be written.
#include "audio/audio.h"

int32_t audioAvailable;
Mix_Chunk* effects[EFFECT_COUNT];
const char effect_file_names[EFFECT_COUNT][20] = {};
std::vector<std::string> music_list;
int32_t music_track_count;
Mix_Music* current_track;
void start_audio() {}
void scan_music() {}
void load_effects() {}
void play_sound(int id) {}
void play_random_music() {}
void stop_music() {}
void apply_sfx_volume() {}
void apply_music_volume() {}
void stop_audio() {}
