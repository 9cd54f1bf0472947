#pragma once
// The cooked form the kit's cookers write and its SDK reads (private to the
// kit). Little-endian, as laid out in memory:
//   triangle mesh: "OTRI", uint32 version 1, uint32 point count, uint32
//                  triangle count, point count x 3 floats, triangle count x 3
//                  uint16 indices;
//   convex mesh:   "OCVX", uint32 version 1, uint32 point count, point count x
//                  3 floats;
//   cloth mesh:    "OCLO", uint32 version 1, uint32 point count, uint32
//                  triangle count, uint32 flags (0x100 tearable), the welded
//                  points as 3 floats each, triangle count x 3 uint16 indices.

#include <cstdint>

namespace PhysicsKitCookedForm
{
const char kTriangleMagic[4] = {'O', 'T', 'R', 'I'};
const char kConvexMagic[4] = {'O', 'C', 'V', 'X'};
const char kClothMagic[4] = {'O', 'C', 'L', 'O'};
const uint32_t kVersion = 1;
const uint32_t kMaxPoints = 65535;
// Cloth indices are 16-bit; a tearable cloth keeps room to split every point.
const uint32_t kMaxClothPoints = 65536;
const uint32_t kMaxTearableClothPoints = 32768;
} // namespace PhysicsKitCookedForm
