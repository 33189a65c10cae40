// The two particle pools: sparks (exhaust, bursts, sparkles) that erode, and debris chips.
#pragma once
#include <array>
#include <cstdint>

constexpr int32_t PARTICLE_FLICKER = 0;
constexpr int32_t PARTICLE_FADE = 1;
constexpr int32_t PARTICLE_SPARK = 2;

constexpr int SPARK_POOL_SIZE = 2048;
constexpr int DEBRIS_POOL_SIZE = 400;

struct Particle {
    Particle* next;
    Particle* prev;
    int32_t kind;
    int32_t x, y;       // 16.16 canvas pixels
    int32_t vx, vy;     // 16.16 canvas pixels per frame
    int32_t colour;     // index into particle_palette
    int32_t colourMin;
    int32_t colourMax;
    int32_t age;
    int32_t life;
};

template <int N>
struct ParticlePool {
    std::array<Particle, N> records;
    Particle* freeHead;
    Particle* liveHead;
    int32_t count;
};

struct PlotEntry {
    int16_t x, y;
    uint16_t colour;
};

extern ParticlePool<SPARK_POOL_SIZE> spark_pool;
extern ParticlePool<DEBRIS_POOL_SIZE> debris_pool;
extern uint16_t particle_palette[48];
extern std::array<PlotEntry, SPARK_POOL_SIZE> plot_list;
extern int32_t plot_count;

void build_particle_palette();
void reset_particle_pools();
int spawn_particle(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy);
void spawn_burst(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count);
void spawn_ring(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count);
void spawn_fountain(int32_t kind, int32_t group, int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t count);
int spawn_debris(int32_t life, int32_t x, int32_t y, int32_t vx, int32_t vy);
void update_particles();
void update_and_draw_debris();
void plot_particles();
