#pragma once
// The terrain scene player's stand-in for the managed terrain component's
// CullAllTerrains: every active game object with an enabled TerrainCollider
// whose terrain data resolves, on a layer of the culling mask, gets one
// renderer set per camera, driven in four passes over all terrains (select,
// neighbours, restrict, draw: patches, then details, then trees with the
// scene's directional lights). Terrains of one size that meet edge to edge
// are each other's neighbours. Main thread.

#include <cstdint>

// What the terrains queued in one frame, over every camera.
struct TerrainSceneFrameCounts
{
    int patches = 0;        // drawn patch meshes
    int passes = 0;         // splat passes
    int detailMeshes = 0;   // visible detail entries
    int meshTrees = 0;      // trees drawn as meshes
    int billboardTrees = 0; // trees in billboard batches
};

// The cull entry of the cameras.
void CullSceneTerrains(uint32_t cullingMask);
// The counts since the last reset, and the reset.
TerrainSceneFrameCounts TakeTerrainSceneFrameCounts();
