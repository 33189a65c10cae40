// The two particle pools: sparks (exhaust, bursts, sparkles) that erode, and debris chips.
#include "fx/particles.h"

#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "core/world.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "terrain/terrain.h"


namespace {


constexpr int32_t DEBRIS_LIFE = 8;
constexpr int RIPPLE_SPLASH_VALUE = -100;

Particle& at(ParticlePool& pool, int32_t i)
{
    return pool.records[static_cast<size_t>(i)];
}

int32_t index_of(const ParticlePool& pool, const Particle* p)
{
    return static_cast<int32_t>(p - pool.records.data());
}

void pool_reset(ParticlePool& pool)
{
    const int32_t n = static_cast<int32_t>(pool.records.size());
    for (int32_t i = 0; i < n; i++)
        at(pool, i).next = i + 1 < n ? i + 1 : NO_PARTICLE;
    pool.freeHead = n > 0 ? 0 : NO_PARTICLE;
    pool.liveHead = NO_PARTICLE;
    pool.count = 0;
}

// Moves the free-list head to the head of the live list; the caller counts it.
Particle* pool_take(ParticlePool& pool)
{
    const int32_t i = pool.freeHead;
    if (i == NO_PARTICLE)
        return nullptr;
    Particle& p = at(pool, i);
    pool.freeHead = p.next;
    p.prev = NO_PARTICLE;
    p.next = pool.liveHead;
    if (pool.liveHead != NO_PARTICLE)
        at(pool, pool.liveHead).prev = i;
    pool.liveHead = i;
    return &p;
}

// Unlinks a live record onto the free list and returns the record after it, so a walk goes on.
Particle* pool_release(ParticlePool& pool, Particle* p)
{
    const int32_t after = p->next;
    if (p->prev != NO_PARTICLE)
        at(pool, p->prev).next = after;
    else
        pool.liveHead = after;
    if (after != NO_PARTICLE)
        at(pool, after).prev = p->prev;
    p->next = pool.freeHead;
    pool.freeHead = index_of(pool, p);
    return after != NO_PARTICLE ? &at(pool, after) : nullptr;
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
    // Positions of 16 bits, as the chips were always placed.
    const Rect r = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
    fill_rect(canvas, &r, colour);
}

}  // namespace

Particle* first_particle(ParticlePool& pool)
{
    return pool.liveHead != NO_PARTICLE ? &at(pool, pool.liveHead) : nullptr;
}

Particle* next_particle(ParticlePool& pool, const Particle* p)
{
    return p != nullptr && p->next != NO_PARTICLE ? &at(pool, p->next) : nullptr;
}

const Particle* first_particle(const ParticlePool& pool)
{
    return first_particle(const_cast<ParticlePool&>(pool));
}

const Particle* next_particle(const ParticlePool& pool, const Particle* p)
{
    return next_particle(const_cast<ParticlePool&>(pool), p);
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
    Particle* p = first_particle(spark_pool);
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
        p = next_particle(spark_pool, p);
    }
}

void update_and_draw_debris()
{
    const uint16_t colour = rgb565(255, 153, 51);
    // A frame in which the game stands still must move neither stream: the replay never sees
    // these frames, and the looks that follow must stay those of the replay. The chips are drawn
    // where they stand, sized from the effect stream, which is then put back where it was: every
    // paused frame draws the same chips.
    bool frozen = frameRanPauseMenu == 1;
    const uint32_t s1 = world.random.s1, s2 = world.random.s2, s3 = world.random.s3;
    Particle* p = first_particle(debris_pool);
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
        p = next_particle(debris_pool, p);
    }
    if (frozen) {
        world.random.s1 = s1;
        world.random.s2 = s2;
        world.random.s3 = s3;
    }
}

void plot_particles()
{
    for (int32_t i = 0; i < plot_count; i++) {
        const PlotEntry& e = plot_list[static_cast<size_t>(i)];
        if (e.x < 0 || e.x >= canvas.width || e.y < 0 || e.y >= canvas.height)
            continue;
        picture_row(canvas, e.y)[e.x] = e.colour;
    }
}
