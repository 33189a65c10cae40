// Fuzz target: musicdir.cfg, the music folder it names scanned and a track of it loaded and played.
#include "harness.h"

#include "audio/audio.h"
#include "shell/main_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reset_between_inputs();
    fuzz_write_file("musicdir.cfg", data, size);
    world.events.count = 0;
    scan_music();
    play_random_music(world);
    stop_music(world);
    // The world only asks: the mixer loads the track, plays it and stops it when it hears the asks.
    play_world_events(world);
    return 0;
}
