// Fuzz target: musicdir.cfg, the music folder it names scanned and a track of it loaded and played.
#include "harness.h"

#include "audio/audio.h"
#include "shell/main_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reset_between_inputs();
    fuzz_write_file("musicdir.cfg", data, size);
    scan_music();
    play_random_music(world);
    stop_music();
    return 0;
}
