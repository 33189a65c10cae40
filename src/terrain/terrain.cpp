// The landscape: two fixed sections, the scrolling window, height, score and the level bonus.
#include "terrain/terrain.h"

#include <cstring>

#include "audio/audio.h"   // up a floor: the level bonus is heard when the scroll pays it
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

void copy_window_to_layer()
{
    Picture& layer = terrain_layer;
    if (layer.width < TERRAIN_WIDTH || layer.height < VIEW_ROWS)
        return;
    const int o = scroll_position;
    for (int y = 0; y < VIEW_ROWS; y++) {
        int r = y + VIEW_ROWS - o;
        const uint16_t* src = r >= 0 ? section_row(current_section(), r) : section_row(next_section(), r + TERRAIN_ROWS);
        std::memcpy(picture_row(layer, y), src, TERRAIN_WIDTH * sizeof(uint16_t));
    }
}

}  // namespace

void terrain_start(int32_t first_section)
{
    const Rect whole = {0, 0, TERRAIN_WIDTH, VIEW_ROWS};
    fill_rect(terrain_layer, &whole, 0);
    section_counter = first_section;
    world.terrain.currentIndex = 0;
    scroll_position = 0;
    generate_section_for_mode(section_counter, current_section());
    section_counter++;
    generate_section_for_mode(section_counter, next_section());
    screenState = SCREEN_PLAYING;
}

void terrain_scroll_step()
{
    if (scrollRequest > 0) {
        gameRecord.height++;
        gameRecord.score += gameRecord.level;
        scroll_position++;
        level_bonus_given = 0;
    }
    if (scroll_position == BONUS_ROW && screenState == SCREEN_PLAYING && !level_bonus_given) {
        gameRecord.level++;
        gameRecord.score += gameRecord.level * gameRecord.timeLeft;
        gameRecord.timeLeft = gameRecord.timeLeft + 60 > 99 ? 99 : gameRecord.timeLeft + 60;
        level_bonus_given = 1;
        play_sound(1);
    }
    if (scroll_position == TERRAIN_ROWS) {
        scroll_position = 0;
        world.terrain.currentIndex = 1 - world.terrain.currentIndex;
        section_counter++;
        generate_section_for_mode(section_counter, next_section());
    }
    copy_window_to_layer();
    scrollRequest = 0;
}

uint16_t& terrain_pixel_at(int x, int y)
{
    int r = y + VIEW_ROWS - scroll_position;
    if (r >= 0)
        return current_section().pixels[static_cast<size_t>(r * TERRAIN_WIDTH + x)];
    return next_section().pixels[static_cast<size_t>((r + TERRAIN_ROWS) * TERRAIN_WIDTH + x)];
}

int ship_touches_terrain()
{
    int cx = (fixed_int(ship.x) + ship.width / 2) / 2;
    int cy = (fixed_int(ship.y) + ship.height / 2) / 2;
    // A centre off the playfield touches nothing here; leaving the screen is the flight's own test.
    if (cx < 0 || cx >= TERRAIN_WIDTH || cy < 0 || cy >= VIEW_ROWS)
        return 0;
    return terrain_pixel_at(cx, cy) != 0 ? 1 : 0;
}
