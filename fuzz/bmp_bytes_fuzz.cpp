// Fuzz target: a BMP file read from its bytes by the game's own reader (the browser build's pictures),
// then drawn onto the screen as the menus draw a picture.
#include "harness.h"

#include <vector>

#include "core/bmp.h"
#include "core/picture.h"
#include "render/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Picture p = picture_from_bmp(std::vector<uint8_t>(data, data + size));
    if (p.width < 0 || p.height < 0 || (p.width > 0 && p.pitch < p.width) ||
        p.pixels.size() < static_cast<size_t>(p.pitch) * static_cast<size_t>(p.height))
        fuzz_fail("the picture's size and its pixels disagree");
    if (static_cast<long>(p.width) * p.height > 1000000)
        fuzz_fail("a picture of more than a million pixels was read");
    copy_picture(p, nullptr, screen, 0, 0);
    return 0;
}
