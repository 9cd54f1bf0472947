/*
 * Feeds a renderer's skinned vertices to a kit cloth as constraints and writes the simulated
 * result back into the same buffers. Create builds the cloth and attaches it to the renderer.
 * SetSkinnedVertices then fills the welded simulation arrays and remembers the skin pointers and
 * stride, which WriteSimulatedVertices uses later, so those buffers must stay valid between the
 * two calls. LateUpdate turns root motion into acceleration and moves the fading weight, which
 * UpdateCoefficients multiplies into the max distances. Cleanup forgets the pointers, which turns
 * a later write-back into a no-op, and detaches from the renderer.
 */
#include "Runtime/Dynamics/SkinnedCloth.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitClothDescriptions.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_CLASS(SkinnedCloth)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)

namespace
{
const char* const kSkinnedClothFile = "Runtime/Dynamics/SkinnedCloth";

// Copies by bytes because the vectors sit in interleaved vertex data, at addresses that need not
// suit a Vector3f.
Vector3f ReadVector(const uint8_t* base, int stride, uint32_t index)
{
    Vector3f v;
    std::memcpy(&v, base + (size_t)index * stride, sizeof(v));
    return v;
}

void WriteVector(uint8_t* base, int stride, uint32_t index, const Vector3f& v)
{
    std::memcpy(base + (size_t)index * stride, &v, sizeof(v));
}
} // namespace

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CurrentWeight(0.0f), m_TargetWeight(1.0f), m_FadeTime(0.1f), m_FirstFrame(true),
      m_SkinPositions(nullptr), m_SkinNormals(nullptr), m_SkinTangents(nullptr), m_SkinStride(0),
      m_LastWorldPosition(0, 0, 0), m_LastWorldVelocity(0, 0, 0), m_WorldVelocityScale(0.5f),
      m_WorldAccelerationScale(1.0f), m_LateUpdateNode(this)
{
}

// Leaves the late update list first, then detaches through Cleanup so that the renderer keeps no
// pointer to a destroyed cloth.
SkinnedCloth::~SkinnedCloth()
{
    m_LateUpdateNode.RemoveFromList();
    SkinnedCloth::Cleanup();
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1);
}

void SkinnedCloth::RemoveFromManager()
{
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

SkinnedMeshRenderer* SkinnedCloth::FindRenderer() const
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<SkinnedMeshRenderer*>(gameObject->QueryComponent(ClassID::SkinnedMeshRenderer))
               : nullptr;
}

void SkinnedCloth::AttachToRenderer(SkinnedMeshRenderer* renderer)
{
    m_ClothedRenderer = renderer;
    if (renderer != nullptr)
        renderer->SetCloth(this);
}

// Works from the stored reference rather than FindRenderer, so it reaches the renderer that was
// attached even if the game object has another one by now. A renderer that has since been given
// another cloth keeps it.
void SkinnedCloth::DetachFromRenderer()
{
    SkinnedMeshRenderer* renderer = m_ClothedRenderer.Dereference();
    if (renderer != nullptr && renderer->GetCloth() == static_cast<SkinnedMeshCloth*>(this))
        renderer->SetCloth(nullptr);
    m_ClothedRenderer = PPtr<SkinnedMeshRenderer>();
}

// Can be null; the callers then use the origin and no rotation.
Transform* SkinnedCloth::RootTransform(const SkinnedMeshRenderer& renderer) const
{
    return renderer.GetSkinRoot();
}

void SkinnedCloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr || renderer->GetMesh() == nullptr)
        return;
    Transform* root = RootTransform(*renderer);
    // Starts the motion history at the root's present place, so that the first LateUpdate sees no
    // jump.
    m_LastWorldPosition = root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
    m_LastWorldVelocity = Vector3f(0, 0, 0);
    AttachToRenderer(renderer);
    m_Mesh = renderer->GetMesh();
    if (!SetupMeshData(false, true, 1))
        return;
    PhysicsKitClothDesc desc;
    FillClothDescriptor(desc, false);
    if (desc.clothMesh == nullptr)
        return;
    desc.flags |= kClothDisableCollision;
    PhysicsKitScene* scene = GetClothScene();
    m_KitCloth = scene != nullptr ? scene->createCloth(desc) : nullptr;
    if (m_KitCloth == nullptr)
    {
        // No cloth was created to take the mesh over, so it has to be released here.
        GetPhysicsSDK()->releaseClothMesh(*desc.clothMesh);
        return;
    }
    m_KitScene = scene;
    UpdateCoefficients();
    m_SkinPositions = m_SkinNormals = m_SkinTangents = nullptr;
    m_SkinStride = 0;
}

void SkinnedCloth::Cleanup()
{
    Cloth::Cleanup();
    m_SkinPositions = m_SkinNormals = m_SkinTangents = nullptr;
    m_SkinStride = 0;
    DetachFromRenderer();
}

void SkinnedCloth::UpdateCoefficients()
{
    // Added entries get the struct's defaults, such as a max distance of 0.05; surplus ones are
    // dropped.
    m_Coefficients.resize(m_ProcessedVertexCount);
    if (m_KitCloth == nullptr || m_Coefficients.empty())
        return;
    if (m_CurrentWeight == 1.0f)
    {
        m_KitCloth->setConstrainCoefficients(m_Coefficients.data(), sizeof(ClothConstrainCoefficients));
        return;
    }
    // The weight goes into a copy, so m_Coefficients keeps the full distances and repeated fades
    // do not shrink them. At weight 0.25 a distance of 0.05 is sent as 0.0125.
    std::vector<ClothConstrainCoefficients> weighted(m_Coefficients);
    for (ClothConstrainCoefficients& c : weighted)
        c.maxDistance *= m_CurrentWeight;
    m_KitCloth->setConstrainCoefficients(weighted.data(), sizeof(ClothConstrainCoefficients));
}

bool SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count)
{
    if (count != m_Coefficients.size())
    {
        LogMessageString("Number of coefficients must match number of vertices!", 0, kSkinnedClothFile, 0,
                         kErrorMode);
        return false;
    }
    // Stored even without a kit cloth; Create sends them later through UpdateCoefficients.
    m_Coefficients.assign(coefficients, coefficients + count);
    UpdateCoefficients();
    return true;
}

void SkinnedCloth::SetSkinnedVertices(const void* positions, const void* normals, const void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return;
    // Another mesh or vertex count makes the weld remap stale, so the cloth is rebuilt before the
    // remap is used as an index.
    if (mesh != m_Mesh.Dereference() || mesh->GetVertexCount() != m_WeldRemap.size())
        Create();
    // A rebuild that failed leaves a remap of another size: the copy would
    // run past the arrays.
    if (m_KitCloth == nullptr || mesh->GetVertexCount() != m_WeldRemap.size())
        return;
    const uint8_t* p = static_cast<const uint8_t*>(positions);
    const uint8_t* n = static_cast<const uint8_t*>(normals);
    for (uint32_t i = 0; i < m_WeldRemap.size(); ++i)
    {
        // Vertices welded together share one simulation slot and the last one wins: with a remap
        // of {0, 1, 0}, vertex 2 overwrites what vertex 0 stored in slot 0.
        m_SimPositions[m_WeldRemap[i]] = ReadVector(p, stride, i);
        if (n != nullptr)
            m_SimNormals[m_WeldRemap[i]] = ReadVector(n, stride, i);
    }
    // Once after enabling, the particles themselves are put on the skin. Later frames move only
    // the constraints and leave the positions to the simulation.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        m_KitCloth->setPositions(m_SimPositions.data(), sizeof(Vector3f));
    }
    m_KitCloth->setConstrainPositions(m_SimPositions.data(), sizeof(Vector3f));
    if (n != nullptr)
        m_KitCloth->setConstrainNormals(m_SimNormals.data(), sizeof(Vector3f));
    m_SkinPositions = const_cast<uint8_t*>(p);
    m_SkinNormals = const_cast<uint8_t*>(n);
    m_SkinTangents = const_cast<uint8_t*>(static_cast<const uint8_t*>(tangents));
    m_SkinStride = stride;
}

void SkinnedCloth::WriteSimulatedVertices()
{
    if (m_SkinPositions == nullptr)
        return;
    SkinnedMeshRenderer* renderer = FindRenderer();
    Transform* root = renderer != nullptr ? RootTransform(*renderer) : nullptr;
    Matrix3x3f r;
    QuaternionToMatrix3x3(Inverse(root != nullptr ? root->GetRotation() : Quaternionf(0, 0, 0, 1)), r);
    for (uint32_t i = 0; i < m_ProcessedVertexCount; ++i)
    {
        // Only the root's rotation is undone, without any translation. The arrays are turned in
        // place, so a second call over the same data would rotate them again.
        m_SimPositions[i] = r.MultiplyVector3(m_SimPositions[i]);
        m_SimNormals[i] = r.MultiplyVector3(m_SimNormals[i]);
    }
    for (uint32_t i = 0; i < m_WeldRemap.size(); ++i)
    {
        // All vertices welded into a slot receive its one result, which keeps seams closed.
        WriteVector(m_SkinPositions, m_SkinStride, i, m_SimPositions[m_WeldRemap[i]]);
        if (m_SkinNormals != nullptr)
            WriteVector(m_SkinNormals, m_SkinStride, i, m_SimNormals[m_WeldRemap[i]]);
        // Tangents are not simulated, only rotated. Three components are rewritten, so a fourth
        // one in the vertex stays as it was.
        if (m_SkinTangents != nullptr)
            WriteVector(m_SkinTangents, m_SkinStride, i, r.MultiplyVector3(ReadVector(m_SkinTangents, m_SkinStride, i)));
    }
}

void SkinnedCloth::LateUpdate()
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (m_KitCloth != nullptr && renderer != nullptr)
    {
        Vector3f a = m_ExternalAcceleration + RandomVectorInRange(GetClothRandom(), m_RandomAcceleration);
        Transform* root = RootTransform(*renderer);
        const Vector3f p = root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
        const float inverseFrameTime = GetTimeManager().GetInvDeltaTime();
        // The root's velocity, negated.
        const Vector3f v = (m_LastWorldPosition - p) * inverseFrameTime;
        // Drag that grows with the square of the speed. If the root moves 0.1 along x in 0.02 s, v
        // is -5 and the term is -5 * (0.5 * 5) = -12.5.
        a += v * (m_WorldVelocityScale * Magnitude(v));
        // Both velocities are negated, so their difference is the root's real acceleration, and
        // subtracting it makes the cloth lag behind. From rest, the same move subtracts (0 + 5) *
        // 50 * 1 = 250.
        a -= (m_LastWorldVelocity - v) * inverseFrameTime * m_WorldAccelerationScale;
        m_LastWorldPosition = p;
        m_LastWorldVelocity = v;
        m_KitCloth->setExternalAcceleration(ToKit(a));
    }
    if (m_CurrentWeight != m_TargetWeight)
    {
        // A fade time of zero would divide by zero below, so the weight jumps instead.
        if (m_FadeTime == 0.0f)
            m_CurrentWeight = m_TargetWeight;
        else
        {
            const float step = GetTimeManager().GetDeltaTime() / m_FadeTime;
            // The clamp lands the weight exactly on its target, which the equality tests here and
            // in UpdateCoefficients rely on. A 0.02 s frame with a 0.1 s fade moves it by 0.2.
            m_CurrentWeight = m_CurrentWeight < m_TargetWeight ? std::min(m_TargetWeight, m_CurrentWeight + step)
                                                               : std::max(m_TargetWeight, m_CurrentWeight - step);
        }
        UpdateCoefficients();
        // The target is tested too, so that a fade-in still at weight 0 does not disable the
        // cloth.
        if (m_CurrentWeight == 0.0f && m_TargetWeight == 0.0f)
            SetEnabled(false);
    }
}

void SkinnedCloth::SetEnabledFading(bool enabled, float time)
{
    // Must come first, because SetEnabled resets the target and fade time that are set below. When
    // disabling, the component stays enabled until LateUpdate has faded it out.
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_TargetWeight = enabled ? 1.0f : 0.0f;
    m_FadeTime = time;
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Cloth::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (enabled)
    {
        m_CurrentWeight = 0.0f;
        m_TargetWeight = 1.0f;
        m_FadeTime = 0.1f;
        m_FirstFrame = true;
        if (renderer != nullptr)
        {
            AttachToRenderer(renderer);
            Transform* root = RootTransform(*renderer);
            // Without this, the distance covered while disabled would count as one frame's motion.
            m_LastWorldPosition = root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
        }
        m_LastWorldVelocity = Vector3f(0, 0, 0);
    }
    else
        DetachFromRenderer();
}
