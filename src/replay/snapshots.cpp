// Snapshots of the world taken while a replay plays, packed small: seeking puts one back and plays on.
#include "replay/snapshots.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace {

// The world's big buffers, lent out while the rest of the world is copied.
struct Buffers {
    std::vector<TerrainSection> sections;
    std::vector<uint16_t> layer;
    std::vector<Particle> sparks;
    std::vector<Particle> debris;
    std::vector<PlotEntry> plot;
    std::vector<uint16_t> background;
    std::vector<uint16_t> backgroundSource;
    std::vector<int16_t> grid0;
    std::vector<int16_t> grid1;
    std::vector<DebrisMark> marks;
};

void swap_buffers(World& w, Buffers& b)
{
    using std::swap;
    swap(w.terrain.sections, b.sections);
    swap(w.terrain.layer.pixels, b.layer);
    swap(w.particles.sparks.records, b.sparks);
    swap(w.particles.debris.records, b.debris);
    swap(w.particles.plotList, b.plot);
    swap(w.playfield.background.pixels, b.background);
    swap(w.playfield.backgroundSource.pixels, b.backgroundSource);
    swap(w.playfield.grids[0], b.grid0);
    swap(w.playfield.grids[1], b.grid1);
    swap(w.particles.debrisMarks, b.marks);
}

// Calls f(index, vector) for every big buffer, in the order of PackedWorld::buffers.
template <typename F>
void each_buffer(World& w, F&& f)
{
    f(0, w.terrain.sections);
    f(1, w.terrain.layer.pixels);
    f(2, w.particles.sparks.records);
    f(3, w.particles.debris.records);
    f(4, w.particles.plotList);
    f(5, w.playfield.background.pixels);
    f(6, w.playfield.backgroundSource.pixels);
    f(7, w.playfield.grids[0]);
    f(8, w.playfield.grids[1]);
    f(9, w.particles.debrisMarks);
}

void put_u16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t word_at(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Byte length (32-bit), then tokens over the 16-bit words: a token with the top bit set is a run
// of that many copies of the word after it, one without it that many words as they are; an odd
// last byte follows as it is. Landscape and ripple grids are mostly long runs; particles are not.
void pack_bytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    out.clear();
    out.reserve(size / 4 + 16);
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    const size_t words = size / 2;
    constexpr size_t TOKEN_MAX = 0x7FFF;
    size_t i = 0;
    while (i < words) {
        const uint16_t v = word_at(data + 2 * i);
        size_t run = 1;
        while (i + run < words && run < TOKEN_MAX && word_at(data + 2 * (i + run)) == v)
            run++;
        if (run >= 3) {
            put_u16(out, static_cast<uint16_t>(0x8000 | run));
            put_u16(out, v);
            i += run;
            continue;
        }
        // Words as they are, up to the next run of three.
        size_t n = 0;
        while (i + n < words && n < TOKEN_MAX) {
            if (i + n + 2 < words) {
                const uint16_t a = word_at(data + 2 * (i + n));
                if (a == word_at(data + 2 * (i + n + 1)) && a == word_at(data + 2 * (i + n + 2)))
                    break;
            }
            n++;
        }
        put_u16(out, static_cast<uint16_t>(n));
        out.insert(out.end(), data + 2 * i, data + 2 * (i + n));
        i += n;
    }
    if (size % 2 != 0)
        out.push_back(data[size - 1]);
}

size_t packed_size(const std::vector<uint8_t>& packed)
{
    size_t size = 0;
    for (int i = 0; i < 4; i++)
        size |= static_cast<size_t>(packed[static_cast<size_t>(i)]) << (8 * i);
    return size;
}

// Unpacks into exactly `size` bytes: packings are only ever made by pack_bytes.
void unpack_bytes(const std::vector<uint8_t>& packed, uint8_t* data, size_t size)
{
    size_t at = 4;
    size_t i = 0;
    const size_t words = size / 2;
    while (i < words) {
        const uint16_t token = word_at(packed.data() + at);
        at += 2;
        const size_t n = token & 0x7FFF;
        if ((token & 0x8000) != 0) {
            const uint8_t lo = packed[at], hi = packed[at + 1];
            at += 2;
            for (size_t k = 0; k < n; k++) {
                data[2 * (i + k)] = lo;
                data[2 * (i + k) + 1] = hi;
            }
        } else {
            std::memcpy(data + 2 * i, packed.data() + at, 2 * n);
            at += 2 * n;
        }
        i += n;
    }
    if (size % 2 != 0)
        data[size - 1] = packed[at];
}

// The replay's bytes are not counted: every snapshot shares the one copy the playback holds.
size_t small_bytes(const World& w)
{
    return sizeof w + w.level.backgroundName.size() + w.replay.path.size() +
           sizeof(uint16_t) * (w.level.edgeColours.size() + w.level.fillColours.size() + w.level.shipColours.size());
}

void recount(SnapshotStore& store)
{
    std::unordered_set<const void*> seen;
    size_t bytes = 0;
    for (const Snapshot& s : store.taken) {
        bytes += small_bytes(s.world.small);
        for (const PackedBuffer& b : s.world.buffers)
            if (b && seen.insert(b.get()).second)
                bytes += b->capacity() + sizeof *b;
    }
    store.bytes = bytes;
}

}  // namespace

void pack_world(World& world, PackedWorld& out, const PackedWorld* previous)
{
    Buffers lent;
    swap_buffers(world, lent);
    out.small = world;
    swap_buffers(world, lent);
    std::vector<uint8_t> packed;
    each_buffer(world, [&](int index, auto& v) {
        const size_t i = static_cast<size_t>(index);
        pack_bytes(reinterpret_cast<const uint8_t*>(v.data()), v.size() * sizeof v[0], packed);
        if (previous != nullptr && previous->buffers[i] && *previous->buffers[i] == packed) {
            out.buffers[i] = previous->buffers[i];
        } else {
            packed.shrink_to_fit();
            out.buffers[i] = std::make_shared<const std::vector<uint8_t>>(std::move(packed));
            packed = {};
        }
    });
}

void unpack_world(World& world, const PackedWorld& packed)
{
    Buffers kept;
    swap_buffers(world, kept);
    world_put_back(world, packed.small);
    swap_buffers(world, kept);
    each_buffer(world, [&](int index, auto& v) {
        const std::vector<uint8_t>& p = *packed.buffers[static_cast<size_t>(index)];
        const size_t size = packed_size(p);
        v.resize(size / sizeof v[0]);
        unpack_bytes(p, reinterpret_cast<uint8_t*>(v.data()), size);
    });
}

void snapshots_clear(SnapshotStore& store)
{
    store.taken.clear();
    store.taken.shrink_to_fit();
    store.spacing = SNAPSHOT_SPACING;
    store.budgetBytes = SNAPSHOT_BUDGET_BYTES;
    store.bytes = 0;
}

namespace {

std::vector<Snapshot>::const_iterator first_after(const SnapshotStore& store, long frame)
{
    return std::upper_bound(store.taken.begin(), store.taken.end(), frame,
                            [](long f, const Snapshot& s) { return f < s.frame; });
}

}  // namespace

bool snapshot_due(const SnapshotStore& store, long frame)
{
    if (frame < 0 || frame % store.spacing != 0)
        return false;
    auto after = first_after(store, frame);
    return after == store.taken.begin() || std::prev(after)->frame != frame;
}

void snapshot_take(World& world, SnapshotStore& store, long frame)
{
    auto after = first_after(store, frame);
    const size_t at = static_cast<size_t>(after - store.taken.begin());
    Snapshot s;
    s.frame = frame;
    pack_world(world, s.world, at > 0 ? &store.taken[at - 1].world : nullptr);
    store.taken.insert(store.taken.begin() + static_cast<long>(at), std::move(s));
    recount(store);
    // Over the budget: keep every other one, from frame 0, until the rest fits.
    while (store.bytes > store.budgetBytes && store.taken.size() > 2) {
        store.spacing *= 2;
        const long spacing = store.spacing;
        store.taken.erase(std::remove_if(store.taken.begin(), store.taken.end(),
                                         [spacing](const Snapshot& t) { return t.frame % spacing != 0; }),
                          store.taken.end());
        recount(store);
    }
}

const Snapshot* snapshot_at_or_before(const SnapshotStore& store, long frame)
{
    auto after = first_after(store, frame);
    return after == store.taken.begin() ? nullptr : &*std::prev(after);
}
