#pragma once
// The render-loop context of one camera and its driver: per frame the
// camera's visible nodes become render objects (one per node and material
// slot), split at render queue 2500 into an opaque and a transparent list,
// drawn with the forward loop (rendering path 1) or the vertex-lit loop,
// with the skybox between the two lists. Main thread only.

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class GfxDevice;
class RenderTexture;
class Shader;
class ForwardLightingLoop;
class VertexLightingLoop;
namespace Orrex
{
class Material;
}

struct RenderObjectData
{
    Orrex::Material* material;
    int16_t queue;
    uint16_t subsetIndex;
    uint16_t materialIndex;
    uint16_t lightmapIndex; // the renderer's byte, 255 none
    int32_t staticBatchIndex;
    float sortDistance; // distance key minus the sorting fudge
    float depth;        // camera-space depth, positive in front
    const VisibleNode* visibleNode;
    Shader* shader;
};

typedef dynamic_array<RenderObjectData> RenderObjects;

struct RenderLoop
{
    Camera* camera;
    ShadowCullData* shadowCullData;
    Matrix4x4f worldToCameraMatrix;
    Vector3f cameraPosition;
    bool sortOrthographic;
    int32_t queueStart;
    int32_t queueEnd;
    ShadowCullData shadowCullRecord;
    RenderObjects opaqueObjects;
    RenderObjects transparentObjects;
    ImageFilters imageFilters;
    ForwardLightingLoop* forwardLoop;
    VertexLightingLoop* vertexLoop;
    RenderTexture* tempTextures[8];
    int tempTextureCount;

    static RenderLoop* Create(Camera& camera);
    static void Destroy(RenderLoop* loop);

    // Matrices, position, sort mode and the shadow culling record; both lists
    // emptied.
    void PrepareFrame();
    // The camera's image-effect step of one stage into target (null: the
    // screen); a camera drawing to the screen has its pixels grabbed first.
    void RunImageEffects(RenderTexture* target, bool opaqueStage);
    void ReleaseTemporaries();
};

// One camera frame over its visible nodes. Path 1 forward, 2 (never
// reached here) is logged and draws only the transparent objects forward,
// anything else vertex-lit.
void DoRenderLoop(RenderLoop& loop, int renderingPath, const VisibleNodes& nodes);

// The camera's effects that run after opaque objects need a copy of the
// scene first.
bool UsesOpaqueImageEffects(const Camera& camera);
bool RendersDirectlyToScreen(const Camera& camera, bool opaqueEffects);

// orrex_Scale = (0, 0, fade, invScale); "ENABLE_LOD_FADE" on unless fade is
// exactly 0.999.
void SetLODFade(GfxDevice& device, float fade, float invScale);

// True while the vertex-lit loop draws objects.
bool IsRenderingInVertexLitLoop();
void SetRenderingInVertexLitLoop(bool value);
