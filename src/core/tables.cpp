// Fixed point, the trigonometric tables and the world constants every subsystem shares.
#include "core/tables.h"

#include <cmath>

#include "core/picture.h"

int32_t screen_width = 320;
int32_t screen_height = 240;

int32_t cos360[360];
int32_t sin360[360];
int32_t cos1024[1024];
int32_t sin1024[1024];

uint16_t particle_palette[48];

int32_t particle_min_x;
int32_t particle_max_x;
int32_t particle_min_y;
int32_t particle_max_y;
int32_t particle_bounce_x;
int32_t particle_bounce_y;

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
    particle_min_x = 0;
    particle_max_x = 0x00A00000;
    particle_min_y = static_cast<int32_t>(0xFF9C0000u);
    particle_max_y = 0x00780000;
    particle_bounce_x = 0x009F0000;
    particle_bounce_y = 0x00770000;
}

namespace {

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

void build_particle_palette()
{
    for (int i = 0; i < 48; i++)
        particle_palette[i] = rgb565(PALETTE_RGB[i][0], PALETTE_RGB[i][1], PALETTE_RGB[i][2]);
}

// The tables are built from pi rounded to single precision and truncated, so they are
// slightly asymmetric (cos 60 degrees is 32767); replays depend on these exact values.
static const double PI_SINGLE = static_cast<double>(3.14159274101257324f);

static void fill_entry(int32_t* cos_table, int32_t* sin_table, int i, double a)
{
    cos_table[i] = to_fixed(static_cast<float>(std::cos(a)));
    sin_table[i] = to_fixed(static_cast<float>(std::sin(static_cast<double>(static_cast<float>(a)))));
}

void build_trig_tables()
{
    for (int i = 0; i < 360; i++)
        fill_entry(cos360, sin360, i, static_cast<double>(i) * PI_SINGLE / 180.0);
    for (int i = 0; i < 1024; i++)
        fill_entry(cos1024, sin1024, i, static_cast<double>(i) * PI_SINGLE * 0.001953125);
}
