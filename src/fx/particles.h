// The two particle pools: sparks (exhaust, bursts, sparkles) that erode, and debris chips.
#pragma once
#include <cstdint>

#include "core/world.h"   // the pools (spark_pool, debris_pool) and the plot list are the world's

constexpr int32_t PARTICLE_FLICKER = 0;
constexpr int32_t PARTICLE_FADE = 1;
constexpr int32_t PARTICLE_SPARK = 2;

// The newest live particle of a pool and the one after p in its list, or null.
Particle* first_particle(ParticlePool& pool);
Particle* next_particle(ParticlePool& pool, const Particle* p);
const Particle* first_particle(const ParticlePool& pool);
const Particle* next_particle(const ParticlePool& pool, const Particle* p);

void reset_particle_pools(World& world);
int spawn_particle(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy);
void spawn_burst(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count);
void spawn_ring(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count);
void spawn_fountain(World& world, int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count);
int spawn_debris(World& world, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy);
void update_particles(World& world);
// Moves the debris (outside a paused frame) and gives each chip the size it is shown at: the part
// of showing it that moves the world.
void move_debris(World& world);
// The chips where move_debris left them, and the sparks, on the canvas.
void draw_debris(const World& world);
void plot_particles(const World& world);
