#pragma once
// What the scene benchmarks share: a drawable that only answers the
// registry, and a camera's culling parameters from its view matrix.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Frustum.h"

class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer() : BaseRenderer(kRendererMesh) { m_TransformDirty = m_BoundsDirty = false; }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
};

// A 60-degree perspective (aspect 1.5, near 0.3, far 200) through the view,
// every layer, no layer distances.
inline CullingParameters BenchCameraParameters(const Matrix4x4f& view)
{
    CullingParameters p = CullingParameters();
    Matrix4x4f projection, worldToClip;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 200.0f);
    MultiplyMatrices4x4(&projection, &view, &worldToClip);
    FrustumPlanesFromMatrix(worldToClip, p.cullingPlanes);
    p.cullingPlaneCount = kPlaneFrustumNum;
    p.cullingMask = 0xFFFFFFFFu;
    p.layerCullMode = kLayerCullNone;
    p.worldToClipMatrix = worldToClip;
    return p;
}
