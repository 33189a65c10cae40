// Snapshots of the world taken while a replay plays, packed small: seeking puts one back and plays on.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/world.h"

// The world's big buffers (landscape, terrain layer, backgrounds, particles, ripple grids), each
// packed as runs of equal 16-bit words; a buffer that has not changed since the previous snapshot
// shares that snapshot's packing.
constexpr int PACKED_BUFFER_COUNT = 10;
using PackedBuffer = std::shared_ptr<const std::vector<uint8_t>>;

struct PackedWorld {
    World small;   // the world with its big buffers left empty
    std::array<PackedBuffer, PACKED_BUFFER_COUNT> buffers;
};

// Packs `world`; `previous` (may be null) lends the buffers that are the same.
void pack_world(World& world, PackedWorld& out, const PackedWorld* previous);
// Puts a packed world back as `world` (keeping the player's volumes and name, as world_put_back
// does), reusing the world's own buffers.
void unpack_world(World& world, const PackedWorld& packed);

struct Snapshot {
    long frame = 0;
    PackedWorld world;
};

// One snapshot every `spacing` frames of a replay, frame 0 first, held in at most `budgetBytes`:
// when the next one would not fit, every other one goes and the spacing doubles, so a long replay
// is still covered from end to end.
struct SnapshotStore {
    long spacing = 40;
    size_t budgetBytes = 64u << 20;
    std::vector<Snapshot> taken;   // in frame order
    size_t bytes = 0;              // held by the snapshots, each shared buffer counted once
};

// The spacing a store starts with: one snapshot a second.
constexpr long SNAPSHOT_SPACING = 40;
constexpr size_t SNAPSHOT_BUDGET_BYTES = 64u << 20;

void snapshots_clear(SnapshotStore& store);
// Whether the frame falls on the spacing and has no snapshot yet.
bool snapshot_due(const SnapshotStore& store, long frame);
// Takes a snapshot of `world` as it is at the frame (the caller asked snapshot_due).
void snapshot_take(World& world, SnapshotStore& store, long frame);
// The latest snapshot at or before the frame, or null.
const Snapshot* snapshot_at_or_before(const SnapshotStore& store, long frame);
