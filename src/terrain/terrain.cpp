// The landscape: two fixed sections, the scrolling window, height, score and the level bonus.
#include "terrain/terrain.h"

#include <cstring>

#include "core/screen_state.h"
#include "core/tables.h"
#include "core/world.h"
#include "terrain/generate.h"

namespace {

constexpr int VIEW_ROWS = 120;
constexpr int BONUS_ROW = 180;

const uint16_t* section_row(const TerrainSection& section, int row)
{
    return section.pixels.data() + row * TERRAIN_WIDTH;
}

// Copies the visible rows into the terrain layer by the same row mapping terrain_pixel_at uses; it
// does nothing when the layer is smaller than 160 by 120.
void copy_window_to_layer(World& world)
{
    Picture& layer = world.terrain.layer;
    if (layer.width < TERRAIN_WIDTH || layer.height < VIEW_ROWS)
        return;
    const int o = world.terrain.scrollPosition;
    for (int y = 0; y < VIEW_ROWS; y++) {
        int r = y + VIEW_ROWS - o;
        // The next section lies above the current one: with scrollPosition 130, canvas row 0 gives
        // r = -10, so row TERRAIN_ROWS - 10 of the next section is shown.
        const uint16_t* src = r >= 0 ? section_row(current_section(world), r) : section_row(next_section(world), r + TERRAIN_ROWS);
        std::memcpy(picture_row(layer, y), src, TERRAIN_WIDTH * sizeof(uint16_t));
    }
}

}  // namespace

void terrain_start(World& world, int32_t first_section)
{
    const Rect whole = {0, 0, TERRAIN_WIDTH, VIEW_ROWS};
    fill_rect(world.terrain.layer, &whole, 0);
    world.terrain.sectionCounter = first_section;
    world.terrain.currentIndex = 0;
    world.terrain.scrollPosition = 0;
    // The current section takes first_section's number and the next takes the number after it, so
    // the counter always holds the next section's number.
    generate_section_for_mode(world, world.terrain.sectionCounter, current_section(world));
    world.terrain.sectionCounter++;
    generate_section_for_mode(world, world.terrain.sectionCounter, next_section(world));
    world.screen.screenState = SCREEN_PLAYING;
}

void terrain_scroll_step(World& world)
{
    // At most one row a call; each row adds 1 to height and the level to score, and clears the
    // bonus flag.
    if (world.counters.scrollRequest > 0) {
        world.gameRecord.height++;
        world.gameRecord.score += world.gameRecord.level;
        world.terrain.scrollPosition++;
        world.terrain.levelBonusGiven = false;
    }
    // The flag stops the bonus from repeating on frames that do not scroll while the position
    // stays at 180.
    if (world.terrain.scrollPosition == BONUS_ROW && world.screen.screenState == SCREEN_PLAYING && !world.terrain.levelBonusGiven) {
        world.gameRecord.level++;
        world.gameRecord.score += world.gameRecord.level * world.gameRecord.timeLeft;
        // Adds 60 seconds, capped at 99: 30 becomes 90, and 50 becomes 99.
        world.gameRecord.timeLeft = world.gameRecord.timeLeft + 60 > 99 ? 99 : world.gameRecord.timeLeft + 60;
        world.terrain.levelBonusGiven = true;
        world_sound(world, SOUND_LEVEL_BONUS);
    }
    if (world.terrain.scrollPosition == TERRAIN_ROWS) {
        world.terrain.scrollPosition = 0;
        // The old next section becomes current, and the old current buffer is refilled as the new
        // next one.
        world.terrain.currentIndex = 1 - world.terrain.currentIndex;
        world.terrain.sectionCounter++;
        generate_section_for_mode(world, world.terrain.sectionCounter, next_section(world));
    }
    copy_window_to_layer(world);
    world.counters.scrollRequest = 0;
}

uint16_t& terrain_pixel_at(World& world, int x, int y)
{
    int r = y + VIEW_ROWS - world.terrain.scrollPosition;
    if (r >= 0)
        return current_section(world).pixels[static_cast<size_t>(r * TERRAIN_WIDTH + x)];
    return next_section(world).pixels[static_cast<size_t>((r + TERRAIN_ROWS) * TERRAIN_WIDTH + x)];
}

int ship_touches_terrain(World& world)
{
    // Position and size are halved to get the ship's centre in terrain pixels.
    int cx = (fixed_int(world.ship.x) + world.ship.width / 2) / 2;
    int cy = (fixed_int(world.ship.y) + world.ship.height / 2) / 2;
    // A centre off the playfield touches nothing here; leaving the screen is the flight's own test.
    if (cx < 0 || cx >= TERRAIN_WIDTH || cy < 0 || cy >= VIEW_ROWS)
        return 0;
    return terrain_pixel_at(world, cx, cy) != 0 ? 1 : 0;
}
