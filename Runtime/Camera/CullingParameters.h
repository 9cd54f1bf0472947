#pragma once
// What a camera can see, built per cull and read by the scene registry; and
// the visible node, one per renderer that passed.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,    // per-layer far-plane distances
    kLayerCullSpherical = 2, // per-layer distances from layerCullPosition
};

struct CullingParameters
{
    Vector3f position;
    float fieldOfView;
    float orthographicSize;
    int32_t cameraPixelHeight;
    Plane cullingPlanes[10];
    int32_t cullingPlaneCount;
    uint32_t cullingMask; // 0 culls nothing in
    float layerFarCullDistances[32];
    int32_t layerCullMode;
    bool isOrthographic;
    bool useOcclusionCulling;
    // Selected-LOD bytes per LOD group, filled during the scene's cull.
    const uint8_t* lodMasks;
    // Occlusion result during the scene's cull; null without occlusion data.
    void* occlusionBuffer;
    Matrix4x4f worldToClipMatrix;
    Vector3f layerCullPosition;
};

struct VisibleNode : public TransformInfo
{
    BaseRenderer* renderer;
    float lodFade;
};
