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

// Keeps the terrains of the scene's TerrainColliders, replacing those kept.
void CollectSceneTerrains();
// The cull entry of the cameras.
void CullSceneTerrains(uint32_t cullingMask);
