// Fuzz target: a BMP picture of any size and content where the game loads its pictures: the menu
// background (refracted by the ripples), the HUD bar and the name-entry keys, each drawn.
#include "harness.h"

#include "core/game_record.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "shell/main_loop.h"

namespace {

void free_interface_images()
{
    for (Picture* s : {&key_back_image, &key_ok_image, &bottom_bar})
        *s = Picture{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool own_pictures = false;
    if (!own_pictures) {
        fuzz_own_folder("Images");
        own_pictures = true;
    }
    fuzz_reset_between_inputs();
    for (const char* name : {"Images/back0.bmp", "Images/BottomBar.bmp", "Images/keyback.bmp", "Images/keyok.bmp"})
        fuzz_write_file(name, data, size);
    load_background(world, 1);
    free_interface_images();
    load_interface_images();

    ripple_splash(world, 80, 60, -100);   // the refraction reads the picture all over
    for (int32_t state : {SCREEN_MAIN_MENU, SCREEN_NAME_ENTRY, SCREEN_PLAYING}) {
        world.screen.screenState = state;
        world.screen.menuPage = state;
        draw_screen();
    }
    world.screen.screenState = SCREEN_MAIN_MENU;
    return 0;
}
