// Fuzz target: a level script read, and a landscape generated in its colours under its picture and drawn.
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"

#include "core/game_record.h"
#include "core/screen_state.h"
#include "render/playfield.h"
#include "shell/main_loop.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool listed = false;
    if (!listed) {
        // The fuzzed script is the only one listed.
        ::unlink("bscript");
        ::mkdir("bscript", 0755);
        fuzz_write_file("bscript/fuzz.lev", data, size);
        level_files_scan();
        listed = true;
    }
    fuzz_reset_between_inputs();
    fuzz_write_file("bscript/fuzz.lev", data, size);
    level_script_read(world, "bscript/fuzz.lev");
    // As a new game does: the script chosen, its picture loaded, a landscape built and drawn.
    world.gameRecord.gameMode = 1 + static_cast<int32_t>(size % 3);
    load_background(world, 2);
    terrain_start(world, 1);
    world.screen.screenState = SCREEN_PLAYING;
    draw_screen();
    world.screen.screenState = SCREEN_MAIN_MENU;
    return 0;
}
