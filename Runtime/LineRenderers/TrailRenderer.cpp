/*
 * Records where a moving object has been and draws that path as a camera-facing strip. A transform
 * message sets m_Moved; UpdateSceneRegistration then drops expired points from the back of the
 * lists, adds a new one at the front and clears the flag. Render draws the points and refits
 * m_TrailBounds, which UpdateTransformInfo publishes as the world box. m_Points and m_PointTimes
 * run in parallel, so each push, pop or clear must be done on both.
 */
#include "Runtime/LineRenderers/TrailRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/LineRenderers/LineRenderer.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"

#include <algorithm>

IMPLEMENT_CLASS_WITH_CALLBACKS(TrailRenderer, &TrailRenderer::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

namespace
{
// The cast relies on InitializeClass registering this callback for the TrailRenderer class ID.
void OnTransformChanged(Object* receiver, int, const MessagePayload&)
{
    static_cast<TrailRenderer*>(receiver)->SetMoved();
}

const Transform* TransformOf(const Orrex::Component& component)
{
    const Orrex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}

Vector3f WorldPositionOf(const Orrex::Component& component)
{
    const Transform* transform = TransformOf(component);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}
} // namespace

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererTrail, label, mode), m_Moved(false), m_Time(0.0f), m_MinVertexDistance(0.0f),
      m_TrailBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_AutodestructState(kTrailAutodestructOff)
{
}

TrailRenderer::~TrailRenderer()
{
}

void TrailRenderer::InitializeClass()
{
    RegisterMessageCallback(ClassID::TrailRenderer, kOnTransformChanged, &OnTransformChanged, kMessageParameterInt);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors.m_Color[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Starts as moved, so the first update records a starting point even if the object stands
    // still.
    m_Moved = true;
    m_Points.clear();
    m_PointTimes.clear();
}

void TrailRenderer::SetWidths(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
}

void TrailRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    const float now = static_cast<float>(GetTimeManager().GetCurTime());
    // Times are pushed at the front, so the oldest is at the back and the loop can stop at the
    // first point still young enough. With m_Time 5, a point recorded at 2 goes once the time is
    // past 7.
    while (!m_PointTimes.empty() && m_PointTimes.back() + m_Time < now)
    {
        m_PointTimes.pop_back();
        m_Points.pop_back();
    }
    if (m_Moved)
    {
        const Vector3f position = WorldPositionOf(*this);
        // Squared lengths are compared to avoid a square root: with a minimum of 0.1, a step of
        // 0.05 gives 0.0025 against 0.01 and adds nothing. An empty list takes the point at any
        // distance, which also guarantees that m_Points.front() exists below.
        if (m_Points.empty() ||
            SqrMagnitude(m_Points.front() - position) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(position);
            m_PointTimes.push_front(now);
        }
        // Here the box only grows to take in the newest point; a successful Render replaces it
        // with one fitted to the drawn strip.
        BoundsMinMax bounds;
        bounds.FromAABB(m_TrailBounds);
        bounds.Encapsulate(m_Points.front());
        m_TrailBounds = bounds.ToAABB();
    }
    MarkBoundsChanged();

    if (m_Points.size() > 2)
    {
        if (m_AutodestructState != kTrailAutodestructOff)
            m_AutodestructState = kTrailAutodestructHadTrail;
    }
    else if (m_AutodestructState == kTrailAutodestructHadTrail && IsPlaying())
    {
        DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
    }
    // Asks for another update even when the object is still, because old points must go on
    // expiring.
    SetInUpdateList(true);
    m_Moved = false;
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = GetPointCount();
    if (count < 2)
        return;
    StripPointArray points(count);
    // The list is copied into one contiguous array, which the strip request needs as a plain
    // pointer.
    std::copy(m_Points.begin(), m_Points.end(), points.Data());
    // The head follows the object exactly, between recorded points too.
    points.Data()[0] = WorldPositionOf(*this);

    BoundsMinMax bounds;
    m_Parameters.bounds = &bounds;
    m_Parameters.gradient = &m_Colors;
    DrawStripRequest request = {points.Data(), count, &m_Parameters, GetCustomProperties()};
    // The box is replaced only when the draw reports success; otherwise the previous bounds stay.
    // The larger width is added to the extent on each axis, so widths of 1 and 0.5 add 1.
    if (DrawCameraFacingStrip(request, GetCurrentCameraWorldToCamera(), channels))
    {
        const float grow = std::max(m_Parameters.startWidth, m_Parameters.endWidth);
        m_TrailBounds = bounds.ToAABB();
        m_TrailBounds.m_Extent += Vector3f(grow, grow, grow);
    }
    m_Parameters.bounds = nullptr;
    m_Parameters.gradient = nullptr;
    m_Parameters.output = nullptr;
}

void TrailRenderer::UpdateTransformInfo()
{
    const Transform* transform = TransformOf(*this);
    TransformInfo& info = m_TransformInfo;
    // There is no dirty check here, so the matrix and both boxes are computed anew on each call.
    info.invScale = 1.0f;
    info.worldMatrix =
        transform != nullptr ? transform->GetLocalToWorldMatrixAndType(info.transformType) : Matrix4x4f::identity;
    if (transform == nullptr)
        info.transformType = kNoScaleTransform;
    info.worldAABB = m_TrailBounds;
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    if (transform != nullptr)
        transform->GetPositionAndRotation(position, rotation);
    // m_TrailBounds is in world space, so the local box is found by undoing the object's position
    // and rotation.
    InverseTransformAABB(m_TrailBounds, position, rotation, info.localAABB);
}
