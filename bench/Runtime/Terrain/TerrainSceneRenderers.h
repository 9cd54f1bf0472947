#pragma once
// The terrain benchmark's native baseline for the managed terrain component's
// CullAllTerrains: the game objects of the scene's TerrainColliders, found
// once as the component keeps its enabled terrains, are culled while active
// with an enabled collider whose terrain data resolves, on a layer of the
// culling mask. Each gets one renderer set per camera, driven in four passes
// over all terrains (select, neighbours, restrict, draw: patches, then
// details, then trees with the scene's directional lights on its layer).
// Terrains of one size that meet edge to edge are each other's neighbours.
// Main thread.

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

// Keeps the terrains of the scene's TerrainColliders, replacing those kept.
void CollectSceneTerrains();
// The cull entry of the cameras.
void CullSceneTerrains(uint32_t cullingMask);
// The counts since the last reset, and the reset.
TerrainSceneFrameCounts TakeTerrainSceneFrameCounts();
