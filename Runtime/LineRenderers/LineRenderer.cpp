/*
 * Keeps a list of points and draws it as one strip facing the current camera. The setters change
 * the points or m_Parameters and mark what has gone stale; UpdateTransformInfo later turns the
 * points into a world box and a local box, and Render copies them to world space and passes them
 * to DrawCameraFacingStrip. Visibility follows the point count: Reset, PostLoad and SetVertexCount
 * show the line only when it has at least two points.
 */
#include "Runtime/LineRenderers/LineRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(LineRenderer, &LineRenderer::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

namespace
{
const char* const kLineRendererSourceFile = "Runtime/Filters/Misc/LineRenderer";

const Transform* TransformOf(const Orrex::Component& component)
{
    const Orrex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}
} // namespace

Matrix4x4f GetCurrentCameraWorldToCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
}

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererLine, label, mode), m_UseWorldSpace(true), m_Positions(label)
{
    // There are no points yet, so the line stays hidden until Reset, PostLoad or SetVertexCount
    // gives it some.
    SetVisible(false);
}

LineRenderer::~LineRenderer()
{
}

void LineRenderer::InitializeClass()
{
    RegisterFieldNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0, 0, 0));
    m_Positions.push_back(Vector3f(0, 0, 1));
    m_UseWorldSpace = true;
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // The loaded data may hold fewer than two points, so visibility is worked out again from the
    // list.
    SetVisible(m_Positions.size() > 1);
    if ((mode & 1) == 0)
        MarkBoundsChanged();
}

void LineRenderer::SetVertexCount(int count)
{
    SetInUpdateList(true);
    // A negative count is raised to 0 before the cast; -1 as size_t would otherwise ask for an
    // enormous array.
    m_Positions.resize_filled(static_cast<size_t>(std::max(count, 0)), Vector3f(0, 0, 0));
    SetVisible(count > 1);
    MarkBoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    SetInUpdateList(true);
    if (index >= 0 && index < GetVertexCount())
        m_Positions[index] = position;
    else
        LogMessageString("LineRenderer.SetPosition index out of bounds!", 0, kLineRendererSourceFile, 54,
                         kErrorMode);
    MarkBoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    // Stored points are not converted. The same numbers are read in the other space from now on,
    // so both boxes have to be rebuilt.
    m_UseWorldSpace = useWorldSpace;
    SetInUpdateList(true);
    MarkBoundsChanged();
}

void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
    MarkBoundsChanged();
}

void LineRenderer::SetColors(const ColorRGBA32& startColor, const ColorRGBA32& endColor)
{
    // Colours do not move the shape, so the bounds stay valid and are not marked.
    m_Parameters.m_StartColor = startColor;
    m_Parameters.m_EndColor = endColor;
}

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = GetVertexCount();
    if (count < 2)
        return;
    StripPointArray points(count);
    const Transform* transform = TransformOf(*this);
    // The strip is built from world-space points. Local points go through the transform; without a
    // transform they are taken as world points.
    for (int i = 0; i < count; ++i)
        points.Data()[i] = m_UseWorldSpace || transform == nullptr ? m_Positions[i]
                                                                    : transform->TransformPoint(m_Positions[i]);
    BoundsMinMax scratch;
    // bounds points at a local variable, so it must be cleared again before this method returns.
    // This line has two colours and no gradient, unlike the trail, which passes its own.
    m_Parameters.bounds = &scratch;
    m_Parameters.gradient = nullptr;
    DrawStripRequest request = {points.Data(), count, &m_Parameters, GetCustomProperties()};
    DrawCameraFacingStrip(request, GetCurrentCameraWorldToCamera(), channels);
    m_Parameters.bounds = nullptr;
    m_Parameters.output = nullptr;
}

void LineRenderer::UpdateTransformInfo()
{
    const Transform* transform = GetRenderingTransform();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.worldMatrix = transform != nullptr ? transform->GetLocalToWorldMatrixAndType(info.transformType)
                                                : Matrix4x4f::identity;
        // The type is otherwise written by GetLocalToWorldMatrixAndType, which is not called when
        // there is no transform.
        if (transform == nullptr)
            info.transformType = kNoScaleTransform;
    }
    if (!m_BoundsDirty)
        return;
    BoundsMinMax box;
    for (const Vector3f& position : m_Positions)
        box.Encapsulate(position);
    // With no points the box is never valid, and an empty box at the origin stands in for it.
    const AABB points = box.IsValid() ? box.ToAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The box around the points is exact in the space they are stored in; the other box is derived
    // from it. In local space this uses info.worldMatrix, which holds the last computed matrix
    // when the transform is not dirty, so the matrix step has to come first.
    if (m_UseWorldSpace)
    {
        info.worldAABB = points;
        TransformAABB(points, transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity,
                      info.localAABB);
    }
    else
    {
        info.localAABB = points;
        TransformAABB(points, info.worldMatrix, info.worldAABB);
    }
}

void LineRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    if (m_BoundsDirty)
        MarkBoundsChanged();
}
