// Fixed point, the trigonometric tables and the world constants every subsystem shares.
#include "core/tables.h"

#include "core/picture.h"

// These start with the values set_world_constants gives them, so they hold even before it runs.
int32_t screen_width = 320;
int32_t screen_height = 240;

uint16_t particle_palette[48];

int32_t particle_min_x;
int32_t particle_max_x;
int32_t particle_min_y;
int32_t particle_max_y;
int32_t particle_bounce_x;
int32_t particle_bounce_y;

// For example, 1.5f becomes 98304 (0x18000), and -0.3f becomes -19660, because the product
// -19660.8 is truncated toward zero, not down.
int32_t to_fixed(float v)
{
    // A float times a power of two is exact in double; the cast truncates toward zero.
    return static_cast<int32_t>(static_cast<double>(v) * 65536.0);
}

double from_fixed(int32_t v)
{
    return static_cast<double>(v) / 65536.0;
}

void set_world_constants()
{
    screen_width = 320;
    screen_height = 240;
    // In 16.16, x spans 0 to 160 << 16 and y spans -100 << 16 to 120 << 16. The bounce limits sit
    // one pixel inside, at 159 and 119.
    particle_min_x = 0;
    particle_max_x = 0x00A00000;
    // The unsigned constant wraps to the negative value -100 << 16 when converted.
    particle_min_y = static_cast<int32_t>(0xFF9C0000u);
    particle_max_y = 0x00780000;
    particle_bounce_x = 0x009F0000;
    particle_bounce_y = 0x00770000;
}

namespace {

// Eight rows of six entries, each entry being 8-bit red, green and blue.
const uint8_t PALETTE_RGB[48][3] = {
    {255, 0, 0},     {204, 0, 0},     {153, 0, 0},     {128, 0, 0},     {102, 0, 0},     {51, 0, 0},
    {0, 0, 255},     {0, 0, 204},     {0, 0, 153},     {0, 0, 153},     {0, 0, 102},     {0, 0, 151},
    {0, 255, 0},     {0, 204, 0},     {0, 153, 0},     {0, 128, 0},     {0, 102, 0},     {0, 51, 0},
    {255, 255, 255}, {221, 221, 221}, {153, 153, 153}, {119, 119, 119}, {51, 51, 51},    {17, 17, 17},
    {255, 255, 153}, {255, 255, 102}, {255, 255, 51},  {255, 255, 0},   {255, 204, 51},  {204, 153, 51},
    {128, 0, 128},   {153, 0, 204},   {153, 51, 204},  {204, 0, 255},   {204, 51, 255},  {204, 102, 255},
    {255, 0, 204},   {255, 51, 204},  {255, 102, 204}, {255, 153, 204}, {255, 153, 255}, {255, 204, 255},
    {255, 51, 51},   {255, 102, 0},   {255, 153, 51},  {255, 153, 0},   {255, 204, 0},   {255, 204, 102},
};

}  // namespace

// Each entry is packed by rgb565 in the same order, so particle_palette[i] is the colour of
// PALETTE_RGB[i]; sparks read it only after this has run.
void build_particle_palette()
{
    for (int i = 0; i < 48; i++)
        particle_palette[i] = rgb565(PALETTE_RGB[i][0], PALETTE_RGB[i][1], PALETTE_RGB[i][2]);
}
