// The audio device, sound effects on mixing channels, and one streamed music track.
#include "platform/sound.h"

#include <array>
#include <cctype>
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/sdl/file_stream.h"

static_assert(SOUND_CHANNELS == MIX_CHANNELS, "effects play on the mixer's own channels");

namespace {

std::array<Mix_Chunk*, SOUND_SLOTS> sounds = {};
Mix_Music* track = nullptr;
// The stream the track plays from: the mixer reads it while the track plays, and it is closed once
// the track is released.
SDL_RWops* track_stream = nullptr;
// Channels kept back from "any channel", as the mixer was last told.
int reserved_channels = 0;

bool in_range(int slot)
{
    return slot >= 0 && slot < SOUND_SLOTS;
}

// What the mixer would tell from the name alone; the other formats it tells from their first bytes.
Mix_MusicType music_type_of(const std::string& path)
{
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".ogg")
        return MUS_OGG;
    if (ext == ".mp3")
        return MUS_MP3;
    return MUS_NONE;
}

}  // namespace

bool open_audio_device()
{
    reserved_channels = 0;   // as a newly opened mixer starts
    return Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) == 0;
}

void close_audio_device()
{
    Mix_CloseAudio();
}

void set_mixing_channels(int count, int reserved)
{
    Mix_AllocateChannels(count);
    reserved_channels = Mix_ReserveChannels(reserved);
}

bool load_sound(int slot, const std::string& path)
{
    if (!in_range(slot))
        return false;
    if (sounds[static_cast<size_t>(slot)] != nullptr)
        Mix_FreeChunk(sounds[static_cast<size_t>(slot)]);
    SDL_RWops* rw = open_file_stream(path);
    sounds[static_cast<size_t>(slot)] = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    return sounds[static_cast<size_t>(slot)] != nullptr;
}

bool sound_loaded(int slot)
{
    return in_range(slot) && sounds[static_cast<size_t>(slot)] != nullptr;
}

void free_sounds()
{
    for (Mix_Chunk*& chunk : sounds) {
        if (chunk != nullptr)
            Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
}

void play_sound_on(int slot, int channel, int loops)
{
    if (!sound_loaded(slot))
        return;
    // Any channel: the one the mixer would take, the first free one past the reserved. When all are
    // busy the mixer would say so through SDL's error string, which the SDL 1.2-on-SDL 2 layer
    // allocates anew each time, in the middle of a frame; the effect is dropped here instead.
    if (channel == -1) {
        const int count = Mix_AllocateChannels(-1);
        for (int i = reserved_channels; i < count && channel == -1; i++) {
            if (Mix_Playing(i) == 0)
                channel = i;
        }
        if (channel == -1)
            return;
    }
    Mix_PlayChannelTimed(channel, sounds[static_cast<size_t>(slot)], loops, -1);
}

void halt_channel(int channel)
{
    Mix_HaltChannel(channel);
}

void set_sound_volume(int slot, int volume)
{
    if (sound_loaded(slot))
        Mix_VolumeChunk(sounds[static_cast<size_t>(slot)], volume);
}

int sound_volume(int slot)
{
    return sound_loaded(slot) ? Mix_VolumeChunk(sounds[static_cast<size_t>(slot)], -1) : 0;
}

int channels_playing(int channel)
{
    return Mix_Playing(channel);
}

int channel_sound(int channel)
{
    const Mix_Chunk* chunk = Mix_GetChunk(channel);
    for (int i = 0; i < SOUND_SLOTS; i++)
        if (chunk != nullptr && sounds[static_cast<size_t>(i)] == chunk)
            return i;
    return -1;
}

int mixing_channel_count()
{
    return Mix_AllocateChannels(-1);
}

bool load_music(const std::string& path)
{
    free_music();
    // The track is opened here, and only when it is a regular file: the mixer then never waits on
    // a FIFO, and a file it cannot play is closed again here rather than left open by the mixer.
    SDL_RWops* rw = open_file_stream(path);
    if (rw == nullptr)
        return false;
    track = Mix_LoadMUSType_RW(rw, music_type_of(path), 0);
    if (track == nullptr) {
        SDL_RWclose(rw);
        return false;
    }
    track_stream = rw;
    return true;
}

void free_music()
{
    if (track != nullptr) {
        Mix_FreeMusic(track);
        track = nullptr;
    }
    if (track_stream != nullptr) {
        SDL_RWclose(track_stream);
        track_stream = nullptr;
    }
}

bool music_loaded()
{
    return track != nullptr;
}

void play_music_looping()
{
    if (track != nullptr)
        Mix_PlayMusic(track, -1);
}

void halt_music()
{
    Mix_HaltMusic();
}

bool music_playing()
{
    return Mix_PlayingMusic() != 0;
}

void set_music_volume(int volume)
{
    Mix_VolumeMusic(volume);
}

int music_volume()
{
    return Mix_VolumeMusic(-1);
}

bool music_file_playable(const std::string& path)
{
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (m == nullptr)
        return false;
    Mix_FreeMusic(m);
    return true;
}
