#pragma once
// TrailRenderer (class 96): a fading ribbon behind a moving object. Each
// frame it records the object's world position once it has moved at least
// m_MinVertexDistance from the newest point, forgets points older than
// m_Time seconds, and draws the path newest first as a camera-facing strip
// coloured along a five-colour gradient. With autodestruct on, a trail that
// has had more than two points destroys its game object once it is down to
// two again (only while playing). Main thread only.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/LineRenderers/CameraFacingStrip.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Geometry/AABB.h"

#include <list>

enum TrailAutodestructState
{
    kTrailAutodestructOff = 0,
    kTrailAutodestructArmed = 1,   // on; never more than two points yet
    kTrailAutodestructHadTrail = 2 // on; has had more than two points
};

class TrailRenderer : public Renderer
{
public:
    DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    TrailRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    // Colours 0-3 opaque white, colour 4 white with alpha 0; 5 s; 0.1.
    void Reset() override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    // The per-frame update: expiry, a new point when moved far enough,
    // bounds, autodestruct; then it links itself for the next frame.
    void UpdateSceneRegistration() override;

    void SetMoved() { m_Moved = true; }
    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    void SetWidths(float startWidth, float endWidth);
    float GetStartWidth() const { return m_Parameters.startWidth; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    bool GetAutodestruct() const { return m_AutodestructState != kTrailAutodestructOff; }
    void SetAutodestruct(bool on) { m_AutodestructState = on ? kTrailAutodestructArmed : kTrailAutodestructOff; }
    int GetAutodestructState() const { return m_AutodestructState; }
    const StripGradient& GetColors() const { return m_Colors; }
    void SetColors(const StripGradient& colors) { m_Colors = colors; }
    int GetPointCount() const { return static_cast<int>(m_Points.size()); }
    // Newest first.
    const std::list<Vector3f, STLAllocator<Vector3f, kMemRenderer>>& GetPoints() const { return m_Points; }
    const AABB& GetTrailBounds() const { return m_TrailBounds; }

protected:
    ~TrailRenderer() override;

private:
    bool m_Moved;
    LineParameters m_Parameters; // its widths are m_StartWidth and m_EndWidth
    std::list<Vector3f, STLAllocator<Vector3f, kMemRenderer>> m_Points;
    std::list<float, STLAllocator<float, kMemRenderer>> m_PointTimes;
    float m_Time;
    float m_MinVertexDistance;
    StripGradient m_Colors;
    AABB m_TrailBounds;
    int32_t m_AutodestructState;
};

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", 0x800);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", 0x800);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", 0x800);
    transfer.Transfer(m_Colors, "m_Colors", 0x800);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    bool autodestruct = m_AutodestructState != kTrailAutodestructOff;
    transfer.Transfer(autodestruct, "m_Autodestruct");
    if (transfer.IsReading())
    {
        if (!autodestruct)
            m_AutodestructState = kTrailAutodestructOff;
        else if (m_AutodestructState == kTrailAutodestructOff)
            m_AutodestructState = kTrailAutodestructArmed;
    }
}
