#pragma once
// The status word every navigation operation returns and the polygon
// reference every navigation call names a polygon with. Stand-alone: code
// that only passes these around includes nothing else.

#include <cstdint>

// Top bits say how it went; the low 24 bits are details gathered on the way.
// A failure has bit 31 set, so it is negative as a signed integer.
typedef uint32_t NavMeshStatus;

// Salt, tile slot and polygon index packed from the top bit down; the field
// widths come from the tile set's parameters. 0 names no polygon.
typedef uint32_t NavPolygonRef;

const NavMeshStatus kNavFailure = 0x80000000u;
const NavMeshStatus kNavSuccess = 0x40000000u;
const NavMeshStatus kNavInProgress = 0x20000000u;
const NavMeshStatus kNavStatusDetailMask = 0x00FFFFFFu;

const NavMeshStatus kNavWrongMagic = 0x01u;
const NavMeshStatus kNavWrongVersion = 0x02u;
const NavMeshStatus kNavOutOfMemory = 0x04u;     // also: no free tile slot
const NavMeshStatus kNavInvalidParam = 0x08u;    // also: invalid polygon reference
const NavMeshStatus kNavBufferTooSmall = 0x10u;  // a result was cut to the caller's capacity
const NavMeshStatus kNavOutOfNodes = 0x20u;
const NavMeshStatus kNavPartialResult = 0x40u;   // the path does not reach the goal
const NavMeshStatus kNavNoUserID = 0x80u;

inline bool NavStatusFailed(NavMeshStatus status)
{
    return (status & kNavFailure) != 0;
}
inline bool NavStatusSucceeded(NavMeshStatus status)
{
    return (status & kNavSuccess) != 0;
}
inline bool NavStatusInProgress(NavMeshStatus status)
{
    return (status & kNavInProgress) != 0;
}
inline bool NavStatusHasDetail(NavMeshStatus status, NavMeshStatus detail)
{
    return (status & detail) != 0;
}
