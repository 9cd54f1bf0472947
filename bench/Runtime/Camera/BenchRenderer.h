#pragma once
// A drawable for the scene benchmarks that only answers the registry.

#include "Runtime/Camera/BaseRenderer.h"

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
