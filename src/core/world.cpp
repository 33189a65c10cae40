// The world: everything a game's course and its pictures depend on, in one value that can be copied.
#include "core/world.h"

#include <cstring>

// The two volumes and the name are copied aside before the whole-value assignment and written back
// after it. Without this, putting back a snapshot would revert a volume changed or a name typed
// since the snapshot was taken. g refers into world, so after the assignment it names the restored
// record.
void world_put_back(World& world, const World& snapshot)
{
    GameRecord& g = world.gameRecord;
    const int16_t sfx = g.sfxVolume, music = g.musicVolume;
    char name[sizeof g.playerName];
    std::memcpy(name, g.playerName, sizeof name);
    world = snapshot;
    g.sfxVolume = sfx;
    g.musicVolume = music;
    std::memcpy(g.playerName, name, sizeof name);
}

namespace {

template <typename T>
size_t buffer_bytes(const std::vector<T>& v)
{
    return v.size() * sizeof(T);
}

size_t picture_bytes(const Picture& p)
{
    return buffer_bytes(p.pixels) + buffer_bytes(p.coverage);
}

}  // namespace

// Vectors and strings count their element bytes by size, not capacity. The fixed arrays are
// already inside sizeof w, and playbackBytes, which worlds share, is not counted.
size_t world_size_bytes(const World& w)
{
    size_t n = sizeof w;
    n += buffer_bytes(w.terrain.sections) + picture_bytes(w.terrain.layer);
    n += w.level.backgroundName.size() + buffer_bytes(w.level.edgeColours) + buffer_bytes(w.level.fillColours) +
         buffer_bytes(w.level.shipColours);
    n += buffer_bytes(w.particles.sparks.records) + buffer_bytes(w.particles.debris.records) +
         buffer_bytes(w.particles.plotList);
    n += picture_bytes(w.playfield.background) + picture_bytes(w.playfield.backgroundSource);
    for (const std::vector<int16_t>& grid : w.playfield.grids)
        n += buffer_bytes(grid);
    n += w.replay.path.size() + buffer_bytes(w.particles.debrisMarks);
    return n;
}
