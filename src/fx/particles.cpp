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

void move_and_bounce(World& world, Particle* p)
{
    // The gravities come from the settings file or a replay header: whatever they hold, the
    // motion wraps instead of overflowing.
    p->x = fixed_add(p->x, p->vx);
    p->y = fixed_add(p->y, p->vy);
    p->vx = fixed_add(p->vx, world.gameRecord.particleGravityX);
    p->vy = fixed_add(p->vy, world.gameRecord.particleGravityY);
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
Contact touch_landscape(World& world, Particle* p, int32_t last_eroding_shade)
{
    uint16_t& t = terrain_pixel_at(world, fixed_int(p->x), fixed_int(p->y));
    if (t == 0)
        return Contact::None;
    bool erode = game_random_range(world.random, 1, 3) != 1 && p->colour < last_eroding_shade;
    if (erode) {
        t = 0;
        spawn_debris(world, DEBRIS_LIFE, p->x, p->y, p->vx, p->vy);
        if (world.gameRecord.skill == SKILL_HARD)
            return Contact::Released;
        return Contact::Flies;
    }
    p->vx = damp_reverse(p->vx);
    p->vy = damp_reverse(p->vy);
    return Contact::Flies;
}

void splash_under(World& world, const Particle* p)
{
    if (fixed_int(p->y) > 0)
        ripple_splash(world, fixed_int(p->x), fixed_int(p->y), RIPPLE_SPLASH_VALUE);
}

// Returns false when the particle has to leave the pool.
bool land_and_ripple(World& world, Particle* p)
{
    switch (world.screen.screenState) {
    case SCREEN_MAIN_MENU:
    case SCREEN_START_MENU:
    case SCREEN_OPTIONS:
        if (p->kind == PARTICLE_FADE)
            splash_under(world, p);
        return true;
    case SCREEN_PLAYING:
        return touch_landscape(world, p, p->colourMax) != Contact::Released;
    case SCREEN_GAME_OVER:
    case SCREEN_SHIP_LOST:
        if (p->kind != PARTICLE_FADE)
            return true;
        splash_under(world, p);
        return touch_landscape(world, p, p->colourMax - 1) != Contact::Released;
    default:
        return true;
    }
}

// Returns false when the particle has to leave the pool.
bool age_particle(World& world, Particle* p)
{
    if (p->kind == PARTICLE_FLICKER) {
        p->colour = game_random_range(world.random, p->colourMin, p->colourMax);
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
    if (p->kind == PARTICLE_SPARK && game_random_range(world.random, 0, 5) == 1 && world.particles.sparks.count <= SPARK_POOL_SIZE - 1) {
        // The child goes to the head of the live list, behind this walk: it first moves next frame.
        Particle* child = pool_take(world.particles.sparks);
        if (child != nullptr) {
            world.particles.sparks.count++;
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

void reset_particle_pools(World& world)
{
    pool_reset(world.particles.sparks);
    pool_reset(world.particles.debris);
    world.particles.plotCount = 0;
}

int spawn_particle(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    if (world.particles.sparks.count > SPARK_POOL_SIZE - 1)
        return 0;
    Particle* p = pool_take(world.particles.sparks);
    if (p == nullptr)
        return 0;
    world.particles.sparks.count++;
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
    p->colour = kind == PARTICLE_FLICKER ? game_random_range(world.random, p->colourMin, p->colourMax) : p->colourMin;
    return 1;
}

void spawn_burst(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count)
{
    while (--count >= 0) {
        int32_t a = game_random_range(world.random, 0, 360) % 360;
        int32_t s = game_random_range(world.random, 2, 6);
        int32_t pvx = cos360[a] * s + vx;
        int32_t pvy = sin360[a] * s + vy;
        int32_t py = fixed_from_int(y + game_random_range(world.random, -4, 4));
        int32_t px = fixed_from_int(x + game_random_range(world.random, -4, 4));
        if (!spawn_particle(world, kind, group, life, px, py, pvx, pvy))
            return;
    }
}

void spawn_ring(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count)
{
    int32_t s = game_random_range(world.random, 2, 6);
    while (--count >= 0) {
        int32_t a = game_random_range(world.random, 0, 360) % 360;
        if (!spawn_particle(world, kind, group, life, fixed_from_int(x), fixed_from_int(y), cos360[a] * s + vx, sin360[a] * s + vy))
            return;
    }
}

void spawn_fountain(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count)
{
    int32_t s = game_random_range(world.random, 2, 6);
    while (--count >= 0) {
        int32_t a = 250 + game_random_range(world.random, 0, 39);
        if (!spawn_particle(world, kind, group, life, fixed_from_int(x), fixed_from_int(y), cos360[a] * s + vx, sin360[a] * s + vy))
            return;
    }
}

int spawn_debris(World& world, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    if (world.particles.debris.count > DEBRIS_POOL_SIZE - 1)
        return 0;
    Particle* p = pool_take(world.particles.debris);
    if (p == nullptr)
        return 0;
    world.particles.debris.count++;
    p->x = x;
    p->y = y;
    p->vx = vx;
    p->vy = vy;
    p->age = 1;
    p->life = life;
    return 1;
}

void update_particles(World& world)
{
    world.particles.plotCount = 0;
    Particle* p = first_particle(world.particles.sparks);
    while (p != nullptr) {
        move_and_bounce(world, p);
        if (!land_and_ripple(world, p) || outside_window(p) || !age_particle(world, p)) {
            p = pool_release(world.particles.sparks, p);
            world.particles.sparks.count--;
            continue;
        }
        if (world.particles.plotCount < SPARK_POOL_SIZE)
            world.particles.plotList[static_cast<size_t>(world.particles.plotCount++)] = {static_cast<int16_t>(fixed_int(p->x)),
                                                             static_cast<int16_t>(fixed_int(p->y)),
                                                             particle_palette[p->colour]};
        p = next_particle(world.particles.sparks, p);
    }
}

void move_debris(World& world)
{
    // A frame in which the game stands still must move neither stream: the replay never sees
    // these frames, and the looks that follow must stay those of the replay. The chips are shown
    // where they stand, sized from the effect stream, which is then put back where it was: every
    // paused frame shows the same chips.
    const bool frozen = world.screen.frameRanPauseMenu;
    const uint32_t s1 = world.random.s1, s2 = world.random.s2, s3 = world.random.s3;
    Particles& particles = world.particles;
    particles.debrisMarkCount = 0;
    Particle* p = first_particle(particles.debris);
    while (p != nullptr) {
        if (!frozen) {
            move_and_bounce(world, p);
            bool gone = outside_window(p);
            if (!gone) {
                p->age++;
                gone = p->age >= p->life;
            }
            if (gone) {
                p = pool_release(particles.debris, p);
                particles.debris.count--;
                continue;
            }
        }
        const int w = frozen ? effect_random_range(world.random, 2, 4) : game_random_range(world.random, 2, 4);
        const int h = frozen ? effect_random_range(world.random, 2, 4) : game_random_range(world.random, 2, 4);
        if (particles.debrisMarkCount < static_cast<int32_t>(particles.debrisMarks.size()))
            particles.debrisMarks[static_cast<size_t>(particles.debrisMarkCount++)] = {
                static_cast<int16_t>(fixed_int(p->x)), static_cast<int16_t>(fixed_int(p->y)), static_cast<uint8_t>(w),
                static_cast<uint8_t>(h)};
        p = next_particle(particles.debris, p);
    }
    if (frozen) {
        world.random.s1 = s1;
        world.random.s2 = s2;
        world.random.s3 = s3;
    }
}

void draw_debris(const World& world)
{
    const uint16_t colour = rgb565(255, 153, 51);
    for (int32_t i = 0; i < world.particles.debrisMarkCount; i++) {
        const DebrisMark& m = world.particles.debrisMarks[static_cast<size_t>(i)];
        // Positions of 16 bits, as the chips were always placed.
        const Rect r = {m.x, m.y, m.w, m.h};
        fill_rect(canvas, &r, colour);
    }
}

void plot_particles(const World& world)
{
    for (int32_t i = 0; i < world.particles.plotCount; i++) {
        const PlotEntry& e = world.particles.plotList[static_cast<size_t>(i)];
        if (e.x < 0 || e.x >= canvas.width || e.y < 0 || e.y >= canvas.height)
            continue;
        picture_row(canvas, e.y)[e.x] = e.colour;
    }
}
