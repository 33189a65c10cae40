// STUB: to be written.
#include "fx/particles.h"

ParticlePool<SPARK_POOL_SIZE> spark_pool;
ParticlePool<DEBRIS_POOL_SIZE> debris_pool;
uint16_t particle_palette[48];
std::array<PlotEntry, SPARK_POOL_SIZE> plot_list;
int32_t plot_count;
void build_particle_palette() {}
void reset_particle_pools() {}
int spawn_particle(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy) { return {}; }
void spawn_burst(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count) {}
void spawn_ring(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count) {}
void spawn_fountain(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count) {}
int spawn_debris(int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy) { return {}; }
void update_particles() {}
void update_and_draw_debris() {}
void plot_particles() {}
