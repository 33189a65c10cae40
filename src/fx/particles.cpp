// The two particle pools: sparks (exhaust, bursts, sparkles) that erode, and debris chips.
#include "fx/particles.h"

#include <SDL.h>

#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "terrain/terrain.h"

ParticlePool<SPARK_POOL_SIZE> spark_pool;
ParticlePool<DEBRIS_POOL_SIZE> debris_pool;
uint16_t particle_palette[48];
std::array<PlotEntry, SPARK_POOL_SIZE> plot_list;
int32_t plot_count = 0;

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

constexpr int32_t DEBRIS_LIFE = 8;
constexpr int RIPPLE_SPLASH_VALUE = -100;

template <int N>
void pool_reset(ParticlePool<N>& pool)
{
    for (int i = 0; i < N - 1; i++)
        pool.records[i].next = &pool.records[i + 1];
    pool.records[N - 1].next = nullptr;
    pool.freeHead = &pool.records[0];
    pool.liveHead = nullptr;
    pool.count = 0;
}

// Moves the free-list head to the head of the live list; the caller counts it.
template <int N>
Particle* pool_take(ParticlePool<N>& pool)
{
    Particle* p = pool.freeHead;
    if (p == nullptr)
        return nullptr;
    pool.freeHead = p->next;
    p->prev = nullptr;
    p->next = pool.liveHead;
    if (pool.liveHead != nullptr)
        pool.liveHead->prev = p;
    pool.liveHead = p;
    return p;
}

// Unlinks a live record onto the free list and returns the record after it, so a walk goes on.
template <int N>
Particle* pool_release(ParticlePool<N>& pool, Particle* p)
{
    Particle* after = p->next;
    if (p->prev != nullptr)
        p->prev->next = after;
    else
        pool.liveHead = after;
    if (after != nullptr)
        after->prev = p->prev;
    p->next = pool.freeHead;
    pool.freeHead = p;
    return after;
}

// Bounces keep 70% of the speed; the product truncates toward zero like the rest of the fixed point.
int32_t damp_reverse(int32_t v)
{
    return static_cast<int32_t>(-static_cast<double>(v) * 0.7);
}

void move_and_bounce(Particle* p)
{
    // The gravities come from the settings file or a replay header: whatever they hold, the
    // motion wraps instead of overflowing.
    p->x = fixed_add(p->x, p->vx);
    p->y = fixed_add(p->y, p->vy);
    p->vx = fixed_add(p->vx, gameRecord.particleGravityX);
    p->vy = fixed_add(p->vy, gameRecord.particleGravityY);
    if (p->y > particle_bounce_y) {
        p->y = particle_bounce_y;
        p->vy = damp_reverse(p->vy);
    }
    if (p->x > particle_bounce_x) {
        p->x = particle_bounce_x;
        p->vx = damp_reverse(p->vx);
    }
    if (p->x < 0) {
        p->x = 0;
        p->vx = damp_reverse(p->vx);
    }
    if (p->y < 0) {
        p->y = 0;
        p->vy = damp_reverse(p->vy);
    }
}

bool outside_window(const Particle* p)
{
    return p->x < particle_min_x || p->x > particle_max_x || p->y < particle_min_y || p->y > particle_max_y;
}

enum class Contact { None, Flies, Released };

// A particle inside solid landscape usually eats the pixel and throws off a chip; in its last
// shades (or on a losing draw) it bounces off instead.
Contact touch_landscape(Particle* p, int32_t last_eroding_shade)
{
    uint16_t& t = terrain_pixel_at(fixed_int(p->x), fixed_int(p->y));
    if (t == 0)
        return Contact::None;
    bool erode = game_random_range(1, 3) != 1 && p->colour < last_eroding_shade;
    if (erode) {
        t = 0;
        spawn_debris(DEBRIS_LIFE, p->x, p->y, p->vx, p->vy);
        if (gameRecord.skill == SKILL_HARD)
            return Contact::Released;
        return Contact::Flies;
    }
    p->vx = damp_reverse(p->vx);
    p->vy = damp_reverse(p->vy);
    return Contact::Flies;
}

void splash_under(const Particle* p)
{
    if (fixed_int(p->y) > 0)
        ripple_splash(fixed_int(p->x), fixed_int(p->y), RIPPLE_SPLASH_VALUE);
}

// Returns false when the particle has to leave the pool.
bool land_and_ripple(Particle* p)
{
    switch (screenState) {
    case SCREEN_MAIN_MENU:
    case SCREEN_START_MENU:
    case SCREEN_OPTIONS:
        if (p->kind == PARTICLE_FADE)
            splash_under(p);
        return true;
    case SCREEN_PLAYING:
        return touch_landscape(p, p->colourMax) != Contact::Released;
    case SCREEN_GAME_OVER:
    case SCREEN_SHIP_LOST:
        if (p->kind != PARTICLE_FADE)
            return true;
        splash_under(p);
        return touch_landscape(p, p->colourMax - 1) != Contact::Released;
    default:
        return true;
    }
}

// Returns false when the particle has to leave the pool.
bool age_particle(Particle* p)
{
    if (p->kind == PARTICLE_FLICKER) {
        p->colour = game_random_range(p->colourMin, p->colourMax);
        p->age++;
        return p->age < p->life;
    }
    p->age++;
    if (p->age >= p->life) {
        p->age = 0;
        p->colour++;
        if (p->colour > p->colourMax)
            return false;
    }
    if (p->kind == PARTICLE_SPARK && game_random_range(0, 5) == 1 && spark_pool.count <= SPARK_POOL_SIZE - 1) {
        // The child goes to the head of the live list, behind this walk: it first moves next frame.
        Particle* child = pool_take(spark_pool);
        if (child != nullptr) {
            spark_pool.count++;
            child->kind = PARTICLE_FADE;
            child->x = p->x;
            child->y = p->y;
            child->vx = p->vx >> 1;
            child->vy = p->vy >> 1;
            child->age = 0;
            child->life = p->life / 3;
            child->colourMin = p->colourMin;
            child->colourMax = p->colourMax;
            child->colour = p->colour;
        }
    }
    return true;
}

void fill_canvas_rect(int x, int y, int w, int h, uint16_t colour)
{
    if (canvas == nullptr)
        return;
    SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(canvas, &r, colour);
}

}  // namespace

void build_particle_palette()
{
    for (int i = 0; i < 48; i++)
        particle_palette[i] = map_rgb(PALETTE_RGB[i][0], PALETTE_RGB[i][1], PALETTE_RGB[i][2]);
}

void reset_particle_pools()
{
    pool_reset(spark_pool);
    pool_reset(debris_pool);
    plot_count = 0;
}

int spawn_particle(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    if (spark_pool.count > SPARK_POOL_SIZE - 1)
        return 0;
    Particle* p = pool_take(spark_pool);
    if (p == nullptr)
        return 0;
    spark_pool.count++;
    p->kind = kind;
    p->life = life;
    p->x = x / 2;
    p->y = y / 2;
    p->vx = vx;
    p->vy = vy;
    p->age = 0;
    // The group can come from a settings file; keep the shades inside the palette whatever it says.
    group = ((group % 8) + 8) % 8;
    p->colourMin = 6 * group;
    p->colourMax = 6 * group + 5;
    p->colour = kind == PARTICLE_FLICKER ? game_random_range(p->colourMin, p->colourMax) : p->colourMin;
    return 1;
}

void spawn_burst(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count)
{
    while (--count >= 0) {
        int32_t a = game_random_range(0, 360) % 360;
        int32_t s = game_random_range(2, 6);
        int32_t pvx = cos360[a] * s + vx;
        int32_t pvy = sin360[a] * s + vy;
        int32_t py = fixed_from_int(y + game_random_range(-4, 4));
        int32_t px = fixed_from_int(x + game_random_range(-4, 4));
        if (!spawn_particle(kind, group, life, px, py, pvx, pvy))
            return;
    }
}

void spawn_ring(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count)
{
    int32_t s = game_random_range(2, 6);
    while (--count >= 0) {
        int32_t a = game_random_range(0, 360) % 360;
        if (!spawn_particle(kind, group, life, fixed_from_int(x), fixed_from_int(y), cos360[a] * s + vx, sin360[a] * s + vy))
            return;
    }
}

void spawn_fountain(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count)
{
    int32_t s = game_random_range(2, 6);
    while (--count >= 0) {
        int32_t a = 250 + game_random_range(0, 39);
        if (!spawn_particle(kind, group, life, fixed_from_int(x), fixed_from_int(y), cos360[a] * s + vx, sin360[a] * s + vy))
            return;
    }
}

int spawn_debris(int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    if (debris_pool.count > DEBRIS_POOL_SIZE - 1)
        return 0;
    Particle* p = pool_take(debris_pool);
    if (p == nullptr)
        return 0;
    debris_pool.count++;
    p->x = x;
    p->y = y;
    p->vx = vx;
    p->vy = vy;
    p->age = 1;
    p->life = life;
    return 1;
}

void update_particles()
{
    plot_count = 0;
    Particle* p = spark_pool.liveHead;
    while (p != nullptr) {
        move_and_bounce(p);
        if (!land_and_ripple(p) || outside_window(p) || !age_particle(p)) {
            p = pool_release(spark_pool, p);
            spark_pool.count--;
            continue;
        }
        if (plot_count < SPARK_POOL_SIZE)
            plot_list[static_cast<size_t>(plot_count++)] = {static_cast<int16_t>(fixed_int(p->x)),
                                                             static_cast<int16_t>(fixed_int(p->y)),
                                                             particle_palette[p->colour]};
        p = p->next;
    }
}

void update_and_draw_debris()
{
    uint16_t colour = map_rgb(255, 153, 51);
    // A frame in which the game stands still must not move the game stream: the replay never
    // sees these frames. The chips are drawn where they stand, sized from the effect stream.
    bool frozen = frameRanPauseMenu == 1;
    Particle* p = debris_pool.liveHead;
    while (p != nullptr) {
        if (!frozen) {
            move_and_bounce(p);
            bool gone = outside_window(p);
            if (!gone) {
                p->age++;
                gone = p->age >= p->life;
            }
            if (gone) {
                p = pool_release(debris_pool, p);
                debris_pool.count--;
                continue;
            }
        }
        int w = frozen ? effect_random_range(2, 4) : game_random_range(2, 4);
        int h = frozen ? effect_random_range(2, 4) : game_random_range(2, 4);
        fill_canvas_rect(fixed_int(p->x), fixed_int(p->y), w, h, colour);
        p = p->next;
    }
}

void plot_particles()
{
    if (canvas == nullptr)
        return;
    SDL_LockSurface(canvas);
    auto* base = static_cast<uint8_t*>(canvas->pixels);
    for (int32_t i = 0; i < plot_count; i++) {
        const PlotEntry& e = plot_list[static_cast<size_t>(i)];
        if (e.x < 0 || e.x >= canvas->w || e.y < 0 || e.y >= canvas->h)
            continue;
        auto* row = reinterpret_cast<uint16_t*>(base + e.y * canvas->pitch);
        row[e.x] = e.colour;
    }
    SDL_UnlockSurface(canvas);
}
