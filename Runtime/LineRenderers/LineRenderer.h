#pragma once
// LineRenderer (class 120): a polyline drawn as a camera-facing ribbon whose
// width and colour run from the first point to the last. The ribbon is
// rebuilt into the dynamic vertex buffer for every camera; nothing is kept
// between draws. A line of fewer than two points leaves the scene. Main
// thread only.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/LineRenderers/CameraFacingStrip.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class LineRenderer : public Renderer
{
public:
    DECLARE_OBJECT_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    LineRenderer(MemLabelId label, ObjectCreationMode mode);

    // Files that name the world-space switch "m_WorldSpace" still read.
    static void InitializeClass();

    // Points (0, 0, 0) and (0, 0, 1) in world space, both colours white.
    void Reset() override;
    void PostLoad(int mode) override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;

    // New points are (0, 0, 0).
    void SetVertexCount(int count);
    // Logs "LineRenderer.SetPosition index out of bounds!" and stores
    // nothing for an index outside the points.
    void SetPosition(int index, const Vector3f& position);
    int GetVertexCount() const { return static_cast<int>(m_Positions.size()); }
    const Vector3f& GetPosition(int index) const { return m_Positions[index]; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool useWorldSpace);
    void SetWidth(float startWidth, float endWidth);
    void SetColors(const ColorRGBA32& startColor, const ColorRGBA32& endColor);
    const LineParameters& GetParameters() const { return m_Parameters; }

protected:
    ~LineRenderer() override;

private:
    bool m_UseWorldSpace;
    LineParameters m_Parameters;
    dynamic_array<Vector3f> m_Positions;
};

// The world-to-camera matrix of the camera being rendered; identity when no
// camera is current.
Matrix4x4f GetCurrentCameraWorldToCamera();

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", 0x800);
    transfer.Transfer(m_Parameters, "m_Parameters", 0x800);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}
