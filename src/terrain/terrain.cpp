// The landscape: two fixed sections, the scrolling window, height, score and the level bonus.
#include "terrain/terrain.h"

#include <cstring>
#include <SDL.h>

#include "audio/audio.h"   // up a floor: the level bonus is heard when the scroll pays it
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "render/surface.h"   // up a floor: the visible window is copied into the terrain layer surface
#include "terrain/generate.h"

namespace {

// The only two section buffers of the run; they are overwritten, never reallocated.
TerrainSection section_buffers[2];

constexpr int VIEW_ROWS = 120;
constexpr int BONUS_ROW = 180;

const uint16_t* section_row(const TerrainSection* section, int row)
{
    return section->pixels.data() + row * TERRAIN_WIDTH;
}

void copy_window_to_layer()
{
    if (terrain_layer == nullptr)
        return;
    SDL_LockSurface(terrain_layer);
    auto* base = static_cast<uint8_t*>(terrain_layer->pixels);
    int o = scroll_position;
    // The layer's rows need not be packed: step by its real pitch.
    for (int y = 0; y < VIEW_ROWS; y++) {
        int r = y + VIEW_ROWS - o;
        const uint16_t* src = r >= 0 ? section_row(current_section, r) : section_row(next_section, r + TERRAIN_ROWS);
        std::memcpy(base + y * terrain_layer->pitch, src, TERRAIN_WIDTH * sizeof(uint16_t));
    }
    SDL_UnlockSurface(terrain_layer);
}

}  // namespace

TerrainSection* current_section = &section_buffers[0];
TerrainSection* next_section = &section_buffers[1];
uint16_t scroll_position = 0;
int32_t section_counter = 0;
int32_t level_bonus_given = 0;

void terrain_start(int32_t first_section)
{
    if (terrain_layer != nullptr) {
        SDL_Rect whole = {0, 0, TERRAIN_WIDTH, VIEW_ROWS};
        SDL_FillRect(terrain_layer, &whole, 0);
    }
    section_counter = first_section;
    current_section = &section_buffers[0];
    next_section = &section_buffers[1];
    scroll_position = 0;
    generate_section_for_mode(section_counter, *current_section);
    section_counter++;
    generate_section_for_mode(section_counter, *next_section);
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
        TerrainSection* left = current_section;
        current_section = next_section;
        next_section = left;
        section_counter++;
        generate_section_for_mode(section_counter, *next_section);
    }
    copy_window_to_layer();
    scrollRequest = 0;
}

uint16_t& terrain_pixel_at(int x, int y)
{
    int r = y + VIEW_ROWS - scroll_position;
    if (r >= 0)
        return current_section->pixels[static_cast<size_t>(r * TERRAIN_WIDTH + x)];
    return next_section->pixels[static_cast<size_t>((r + TERRAIN_ROWS) * TERRAIN_WIDTH + x)];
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
