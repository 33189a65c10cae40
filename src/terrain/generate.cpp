// Building terrain sections from random outlined rectangles.
#include "terrain/generate.h"

#include <algorithm>

#include "core/game_modes.h"
#include "core/random.h"
#include "core/world.h"
#include "terrain/level_script.h"

namespace {

// Rows 190 through 238, both included (49 rows), are emptied in the first section by
// clear_start_band.
constexpr int START_BAND_FIRST = 190;
constexpr int START_BAND_LAST = 238;

// Colours are looks only, so they come from the effect stream: a replay may show other colours
// over exactly the same rocks. Without usable lists the colours in force stay.
void pick_section_colours(World& world)
{
    // Background modes 0 and 1 return before any effect draw, so the colours in force stay and the
    // effect stream is not advanced.
    if (world.playfield.backgroundMode <= 1)
        return;
    if (world.level.pairCount < 1 || world.level.shipColourCount < 1)
        return;
    if (world.level.edgeColours.size() < static_cast<size_t>(world.level.pairCount) ||
        world.level.fillColours.size() < static_cast<size_t>(world.level.pairCount) ||
        world.level.shipColours.size() < static_cast<size_t>(world.level.shipColourCount))
        return;
    // Three effect draws in fixed order: the pair, the exhaust group from 0 to 7, then the ship
    // colour. One pair index picks both edge and fill, so they always come from the same script
    // line.
    int32_t p = effect_random_range(world.random, 0, world.level.pairCount - 1);
    world.gameRecord.exhaustColourGroup = static_cast<uint16_t>(effect_random_range(world.random, 0, 7));
    int32_t c = effect_random_range(world.random, 0, world.level.shipColourCount - 1);
    world.gameRecord.shipColour = world.level.shipColours[static_cast<size_t>(c)];
    world.terrain.edgeColour = world.level.edgeColours[static_cast<size_t>(p)];
    world.terrain.fillColour = world.level.fillColours[static_cast<size_t>(p)];
}

void generate_section(World& world, int32_t n, int32_t k, TerrainSection& section)
{
    // Colours are set first because draw_terrain_rectangle reads world.terrain's edge and fill
    // colours for every rectangle of this section.
    pick_section_colours(world);
    section.pixels.fill(0);
    // The four draws of every rectangle count, even for one that lands wholly outside:
    // the layout of every later section depends on it.
    for (int32_t i = 0; i < k; i++) {
        // The first pass draws wide rectangles, the second tall ones. With n = 2, widths here are
        // drawn from 2 to 34 and heights from 2 to 10. An x of TERRAIN_WIDTH draws nothing but
        // still uses its four draws.
        int32_t x = game_random_range(world.random, 0, TERRAIN_WIDTH);
        int32_t y = game_random_range(world.random, 0, TERRAIN_ROWS);
        int32_t w = game_random_range(world.random, 2, 2 * n + 30);
        int32_t h = game_random_range(world.random, 2, 2 * n + 6);
        draw_terrain_rectangle(world, section, x, y, w, h);
    }
    for (int32_t i = 0; i < k; i++) {
        int32_t x = game_random_range(world.random, 0, TERRAIN_WIDTH);
        int32_t y = game_random_range(world.random, 0, TERRAIN_ROWS);
        int32_t w = game_random_range(world.random, 2, 2 * n + 6);
        int32_t h = game_random_range(world.random, 2, 2 * n + 30);
        draw_terrain_rectangle(world, section, x, y, w, h);
    }
    auto& px = section.pixels;
    // The first and last rows become solid edge colour after the rectangles, whatever they drew
    // there.
    std::fill(px.begin(), px.begin() + TERRAIN_WIDTH, world.terrain.edgeColour);
    std::fill(px.end() - TERRAIN_WIDTH, px.end(), world.terrain.edgeColour);
    if (n == 1)
        clear_start_band(section);
}

}  // namespace

void draw_terrain_rectangle(World& world, TerrainSection& section, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A width or height below 1 draws nothing. The generators always ask for at least 2.
    if (w < 1 || h < 1)
        return;
    // Both ends are inclusive: x = 5 with w = 4 gives right = 8.
    int32_t right = x + w - 1;
    int32_t bottom = y + h - 1;
    // Clipped at the right and bottom, never wrapped: a rectangle cut by the edge stays open there.
    int32_t c0 = std::max(x, 0);
    int32_t c1 = std::min(right, TERRAIN_WIDTH - 1);
    // A negative x or y is clamped to 0 too. The outline on that side is then lost, since r == y
    // or x == c0 never holds.
    int32_t r0 = std::max(y, 0);
    int32_t r1 = std::min(bottom, TERRAIN_ROWS - 1);
    // Only the columns are checked here; when r0 > r1 the loop simply runs no row.
    if (c0 > c1)
        return;
    for (int32_t r = r0; r <= r1; r++) {
        uint16_t* row = section.pixels.data() + r * TERRAIN_WIDTH;
        bool edge_row = r == y || r == bottom;
        std::fill(row + c0, row + c1 + 1, edge_row ? world.terrain.edgeColour : world.terrain.fillColour);
        // The side outlines are drawn only where that side was not clipped. With x = -3, column 0
        // gets the fill colour.
        if (x == c0)
            row[x] = world.terrain.edgeColour;
        if (right == c1)
            row[right] = world.terrain.edgeColour;
    }
}

void generate_dense_section(World& world, int32_t n, TerrainSection& section)
{
    // With n = 3, a dense section draws 30 rectangles in each pass, 60 in all, and a sparse one 12
    // in each pass.
    generate_section(world, n, 10 * n, section);
}

void generate_sparse_section(World& world, int32_t n, TerrainSection& section)
{
    generate_section(world, n, 4 * n, section);
}

void generate_section_for_mode(World& world, int32_t n, TerrainSection& section)
{
    // An unknown mode leaves the section untouched and makes no random draws.
    const GameModeInfo* rules = game_mode_info(world.gameRecord.gameMode);
    if (rules == nullptr)
        return;
    // Every mode other than SECTIONS_DENSE gets sparse sections.
    if (rules->sections == SECTIONS_DENSE)
        generate_dense_section(world, n, section);
    else
        generate_sparse_section(world, n, section);
}

void clear_start_band(TerrainSection& section)
{
    auto& px = section.pixels;
    // The end is START_BAND_LAST + 1 because the range is half-open, so row 238 is cleared as
    // well.
    std::fill(px.begin() + START_BAND_FIRST * TERRAIN_WIDTH, px.begin() + (START_BAND_LAST + 1) * TERRAIN_WIDTH, 0);
}
