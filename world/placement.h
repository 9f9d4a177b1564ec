/// @file The placement test's published products: the blocked-tile map the pointer
/// draws and the owner verdict of the last test. The test itself is
/// `RiftType::checkPlacement` (world/RiftType.h).
#pragma once

#include <cstdint>

inline constexpr int PLACEMENT_MAP_SIZE = 12;

/// Filled for the local player only: element [a][b] stands for the tile
/// (x1 + 1 - a, y1 + 1 - b), (x1, y1) being the tile of the canon's first cell; 1 blocked.
extern uint8_t placementBlockMap[PLACEMENT_MAP_SIZE][PLACEMENT_MAP_SIZE];
/// 1 when the last test refused a walker or balloon for the owner of the tile under it.
extern int lastPlacementBadOwner;
