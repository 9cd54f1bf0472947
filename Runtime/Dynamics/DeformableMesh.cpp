/*
 * Runs a kit cloth on a mesh and keeps arrays that can be drawn from its results. SetupMeshData
 * welds the mesh, sizes the arrays and chooses shared or separate render arrays;
 * FillClothDescriptor then points the kit at them and cooks the mesh, so it must come second.
 * Tearing shows as growth of m_KitVertexCount and m_KitIndexCount, which UpdateRenderData catches
 * up with. Setters store a setting, push it to a live cloth where the kit has a matching value,
 * and mark m_SettingsChanged, on which FixedUpdate wakes the cloth. m_PauseCount lets several
 * reasons to pause overlap.
 */
#include "Runtime/Dynamics/DeformableMesh.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitClothDescriptions.h"
#include "Platform/physicskit/PhysicsKitClothMesh.h"
#include "Platform/physicskit/PhysicsKitCooking.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitStream.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char* const kDeformableMeshFile = "Runtime/Dynamics/DeformableMesh";
// The least value the kit accepts where 0 is out of range.
const float kLeastPositive = 0.00001f;
// A split vertex needs room in 16-bit indices for itself and its copy.
const uint32_t kMostTearableVertices = 32768;

void LogClothError(const std::string& message, const char* file = kDeformableMeshFile)
{
    LogMessageString(message, 0, file, 0, kErrorMode);
}

// Compares bits, not values: 0.0 and -0.0 differ, while a NaN equals the same NaN.
bool SameBytes(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// out[i] = the channel's value at mesh vertex source[i]; empty without the
// channel.
template<class T>
void CopyRenderChannel(const VertexData& vertices, uint32_t available, ShaderChannel channel,
                       const dynamic_array<uint32_t>& source, dynamic_array<T>& out)
{
    // Emptied even without the channel, because UpdateRenderData takes an empty array as nothing
    // to extend.
    out.clear();
    if (!(available & (1u << channel)))
        return;
    const StrideIterator<T> values = vertices.MakeStrideIterator<T>(channel);
    out.resize_uninitialized(source.size());
    for (size_t i = 0; i < source.size(); ++i)
        out[i] = values[source[i]];
}

// The fixed seed gives the same sequence from each start; registering puts the generator under the
// level reseeding.
void ClothRandomInitialize()
{
    GetClothRandom().SetSeed(1);
    RegisterLevelReseededGenerator(kClothRandom, &GetClothRandom());
}

void ClothRandomCleanup()
{
    RegisterLevelReseededGenerator(kClothRandom, nullptr);
}
} // namespace

// A local static is built on first use, so the generator exists however early it is asked for. The
// cloths share one sequence, and the order of their fixed steps decides which numbers each one
// gets.
Rand& GetClothRandom()
{
    static Rand rand(1);
    return rand;
}

using Orrex::Cloth;
// The macro gets the plain name at global scope, where the using declaration above makes it
// resolve.
IMPLEMENT_CLASS_WITH_CALLBACKS(Cloth, &ClothRandomInitialize, &ClothRandomCleanup)

namespace Orrex
{
IMPLEMENT_OBJECT_SERIALIZE(Cloth)

Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BendingStiffness(0.0f), m_StretchingStiffness(1.0f), m_Damping(0.0f),
      m_Thickness(0.2f), m_UseGravity(true), m_SelfCollision(false), m_ExternalAcceleration(0, 0, 0),
      m_RandomAcceleration(0, 0, 0), m_KitCloth(nullptr), m_KitScene(nullptr), m_PauseCount(0), m_SleptByPause(0),
      m_SettingsChanged(0), m_ProcessedVertexCount(0), m_KitVertexCount(0), m_RenderVertexCount(0),
      m_ProcessedIndexCount(0), m_KitIndexCount(0), m_RenderIndexCount(0), m_DrawPositions(&m_SimPositions),
      m_SimNormalCount(0), m_DrawNormals(&m_SimNormals), m_DrawIndices(&m_SimIndices), m_KitParentIndexCount(0),
      m_NewResults(0)
{
}

Cloth::~Cloth()
{
    // Derived parts are already gone when this runs, so just this class's release can take place.
    Cloth::Cleanup();
}

void Cloth::Reset()
{
    Super::Reset();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0, 0, 0);
}

void Cloth::PostLoad(int mode)
{
    if (m_KitCloth != nullptr)
    {
        // Each setter gets its own member: that clamps a loaded value and sends it to the kit. An
        // unchanged value sets no mark, hence the explicit 1 further down.
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetThickness(m_Thickness);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    Super::PostLoad(mode);
    // An inactive object keeps no kit cloth; an active one keeps the cloth it has and marks it for
    // waking, or makes one.
    if (!IsGameObjectActive())
        Cleanup();
    else if (m_KitCloth != nullptr)
        m_SettingsChanged = 1;
    else
        Create();
    // The count starts over: 0 when enabled, 1 when disabled. This follows Create because Pause
    // needs a kit cloth to put to sleep.
    m_PauseCount = 0;
    if (!GetEnabled())
        SetRendererVisible(true);
}

void Cloth::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Cleanup();
}

void Cloth::SetEnabled(bool enabled)
{
    // Keeps the pause count balanced: disabling twice would otherwise add 2, and enabling once
    // would take off just 1.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SetRendererVisible(!enabled);
}

void Cloth::Cleanup()
{
    if (m_KitCloth != nullptr)
    {
        // The mesh is fetched while the cloth still exists and released after it, since the cloth
        // uses the mesh until then.
        PhysicsKitClothMesh* mesh = m_KitCloth->getClothMesh();
        m_KitScene->releaseCloth(*m_KitCloth);
        if (PhysicsSDK* sdk = GetPhysicsSDK())
            sdk->releaseClothMesh(*mesh);
        m_KitCloth = nullptr;
    }
    m_KitScene = nullptr;
    m_SleptByPause = 0;
    // With m_KitVertexCount at 0, the room SetupMeshData makes no longer depends on an earlier
    // cloth.
    m_ProcessedVertexCount = m_KitVertexCount = m_RenderVertexCount = 0;
    m_ProcessedIndexCount = m_KitIndexCount = m_RenderIndexCount = 0;
}

// The range is 0 to 1: 1.5 becomes 1 and -0.2 becomes 0, each with an error logged under the given
// file.
float Cloth::ClampUnit(float value, const char* file)
{
    if (value > 1.0f)
    {
        LogClothError("value must be smaller than or equal to 1", file);
        return 1.0f;
    }
    return ClampNonNegative(value, file);
}

float Cloth::ClampNonNegative(float value, const char* file)
{
    if (value < 0.0f)
    {
        LogClothError("value must be greater than or equal to 0", file);
        return 0.0f;
    }
    return value;
}

float Cloth::ClampPositive(float value, const char* file)
{
    // Written as a negation so that NaN, for which the comparison is false, also ends at the least
    // positive value.
    if (!(value > 0.0f))
    {
        LogClothError("value must be greater than 0", file);
        return kLeastPositive;
    }
    return value;
}

// True adds a reason to pause, false takes one away. At a count of 2, one false leaves 1 and the
// cloth asleep; the next reaches 0 and resumes it. The count is kept without a kit cloth too.
void Cloth::SetRendererVisible(bool hidden)
{
    m_PauseCount += hidden ? 1 : -1;
    if (m_KitCloth == nullptr)
        return;
    if (m_PauseCount > 0)
        Pause();
    else if (m_PauseCount == 0)
        Resume();
}

void Cloth::Pause()
{
    // A cloth that fell asleep by itself is not marked, so Resume leaves it asleep.
    if (m_KitCloth == nullptr || m_KitCloth->isSleeping())
        return;
    m_SleptByPause = 1;
    m_KitCloth->putToSleep();
}

void Cloth::Resume()
{
    if (!m_SleptByPause)
        return;
    m_SleptByPause = 0;
    if (m_KitCloth != nullptr)
        m_KitCloth->wakeUp(0.4f);
}

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    if (m_KitCloth == nullptr)
        return;
    // Read, changed and written back, so the other flags survive. A call without a kit cloth loses
    // nothing, as FillClothDescriptor derives these flags from the members.
    const uint32_t flags = m_KitCloth->getFlags();
    m_KitCloth->setFlags(on ? (flags | flag) : (flags & ~flag));
}

void Cloth::SetBendingStiffness(float value)
{
    value = ClampUnit(value, kDeformableMeshFile);
    m_SettingsChanged |= value != m_BendingStiffness;
    m_BendingStiffness = value;
    if (m_KitCloth == nullptr)
        return;
    // Zero is not sent: the kit keeps its former stiffness, and the cleared flag is what switches
    // bending off.
    if (value > 0.0f)
        m_KitCloth->setBendingStiffness(value);
    SetKitFlag(kClothBending, value > 0.0f);
}

void Cloth::SetStretchingStiffness(float value)
{
    // The range is above 0 up to 1. 1.5 goes to ClampUnit and becomes 1; 0 or less goes to
    // ClampPositive and becomes 0.00001.
    value = value > 1.0f ? ClampUnit(value, kDeformableMeshFile) : ClampPositive(value, kDeformableMeshFile);
    m_SettingsChanged |= value != m_StretchingStiffness;
    m_StretchingStiffness = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    value = ClampUnit(value, kDeformableMeshFile);
    m_SettingsChanged |= value != m_Damping;
    m_Damping = value;
    if (m_KitCloth == nullptr)
        return;
    // Works as for bending: a value of 0 clears the flag and leaves the kit's coefficient alone.
    if (value > 0.0f)
        m_KitCloth->setDampingCoefficient(value);
    SetKitFlag(kClothDamping, value > 0.0f);
}

void Cloth::SetThickness(float value)
{
    value = ClampPositive(value, kDeformableMeshFile);
    m_SettingsChanged |= value != m_Thickness;
    m_Thickness = value;
    if (m_KitCloth == nullptr)
        return;
    // One setting feeds both thicknesses, here and in FillClothDescriptor, so a new and a live
    // cloth agree.
    m_KitCloth->setThickness(value);
    m_KitCloth->setSelfCollisionThickness(value);
}

void Cloth::SetUseGravity(bool value)
{
    m_SettingsChanged |= value != m_UseGravity;
    m_UseGravity = value;
    SetKitFlag(kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    m_SettingsChanged |= value != m_SelfCollision;
    m_SelfCollision = value;
    SetKitFlag(kClothSelfCollision, value);
}

void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    // Nothing goes to the kit here; the next FixedUpdate sends the value, and the mark wakes a
    // cloth that would sleep through it.
    m_SettingsChanged |= !SameBytes(&value, &m_ExternalAcceleration, sizeof(value));
    m_ExternalAcceleration = value;
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    m_SettingsChanged |= !SameBytes(&value, &m_RandomAcceleration, sizeof(value));
    m_RandomAcceleration = value;
}

void Cloth::FixedUpdate()
{
    if (m_KitCloth != nullptr)
    {
        // The random part is drawn again in each step, so the sum has to be set again each time.
        const Vector3f a = m_ExternalAcceleration + RandomVectorInRange(GetClothRandom(), m_RandomAcceleration);
        m_KitCloth->setExternalAcceleration(ToKit(a));
        // A paused cloth stays asleep although its settings changed; Resume wakes it later, so the
        // mark can be cleared below in any case.
        if (m_SettingsChanged && !m_SleptByPause)
            m_KitCloth->wakeUp(0.4f);
    }
    m_SettingsChanged = 0;
}

// tearCapacity multiplies the room: 1 fits the mesh without parent indices, 2 or more leaves space
// for split vertices. Without a mesh, or when extraction fails, it returns false before the counts
// change.
bool Cloth::SetupMeshData(bool transformToWorld, bool simulationOnly, int tearCapacity)
{
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh == nullptr)
        return false;
    // remap[i] is the welded vertex of mesh vertex i: a box with 24 mesh vertices may weld to 8.
    dynamic_array<uint16_t> remap;
    if (!CollisionMeshData::ExtractCollisionData(*mesh, m_SimPositions, m_SimIndices, remap))
        return false;
    m_ProcessedVertexCount = (uint32_t)m_SimPositions.size();
    m_ProcessedIndexCount = (uint32_t)m_SimIndices.size();
    const uint32_t meshVertexCount = mesh->GetVertexCount();
    const VertexData& vertices = mesh->GetVertexData();

    // Each welded vertex against the first mesh vertex of its group: a
    // difference in UVs or colours is a seam the render side must keep.
    bool separate = false;
    if (!simulationOnly)
    {
        // first[w] is the lowest mesh vertex welded into w, and 0xFFFFFFFF marks a group not met
        // yet.
        dynamic_array<uint32_t> first;
        first.resize_filled(m_ProcessedVertexCount, 0xFFFFFFFFu);
        const ShaderChannel channels[3] = {kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelColor};
        const size_t sizes[3] = {sizeof(Vector2f), sizeof(Vector2f), sizeof(ColorRGBA32)};
        for (uint32_t i = 0; i < meshVertexCount && !separate; ++i)
        {
            uint32_t& group = first[remap[i]];
            if (group == 0xFFFFFFFFu)
            {
                group = i;
                continue;
            }
            // One difference in one channel ends the whole search. Normals and tangents are not
            // compared, so a seam in those alone does not lead to separate arrays.
            for (int c = 0; c < 3 && !separate; ++c)
            {
                if (!(mesh->GetAvailableChannels() & (1u << channels[c])))
                    continue;
                const StrideIterator<uint8_t> it = vertices.MakeStrideIterator<uint8_t>(channels[c]);
                separate = !SameBytes(&it[group], &it[i], sizes[c]);
            }
        }
    }
    // A filled m_WeldRemap makes UpdateRenderData copy results through it; an empty one means that
    // render and simulation vertices are the same.
    if (separate)
        m_WeldRemap.assign(remap.begin(), remap.end());
    else if (!simulationOnly)
        m_WeldRemap.clear();
    else
        m_WeldRemap.assign(remap.begin(), remap.end());

    // The arrays get their full size now because FillClothDescriptor hands out their addresses,
    // and later growth could move them. 100 welded vertices with a tearCapacity of 2 get room for
    // 200.
    const uint32_t room = std::max(m_ProcessedVertexCount * (uint32_t)tearCapacity, m_KitVertexCount);
    m_SimPositions.resize_filled(room, Vector3f(0, 0, 0));
    // Cleared first so that no normal of an earlier mesh survives the resize.
    m_SimNormals.clear();
    m_SimNormals.resize_filled(room, Vector3f(0, 0, 0));
    m_SimNormalCount = m_ProcessedVertexCount;
    m_SimIndices.resize_filled((size_t)m_ProcessedIndexCount * tearCapacity, 0);
    if (tearCapacity >= 2)
        m_ParentIndices.resize_filled(room, 0);
    else
        m_ParentIndices.clear();

    // Here the draw pointers name the simulation arrays, so the kit's results can be drawn without
    // a copy.
    if (!separate || simulationOnly)
    {
        m_RenderIndices.clear();
        m_RenderPositions.clear();
        m_RenderNormals.clear();
        m_DrawPositions = &m_SimPositions;
        m_DrawNormals = &m_SimNormals;
        m_DrawIndices = &m_SimIndices;
        m_RenderIndexCount = m_ProcessedIndexCount;
        m_RenderVertexCount = m_ProcessedVertexCount;
    }
    else
    {
        const dynamic_array<uint8_t>& buffer = mesh->GetIndexBuffer();
        // Starts from the mesh's own triangles, since they refer to mesh vertices and not to
        // welded ones.
        m_RenderIndices.assign(reinterpret_cast<const uint16_t*>(buffer.data()),
                               reinterpret_cast<const uint16_t*>(buffer.data()) + mesh->GetIndexCount());
        m_RenderIndices.reserve(m_RenderIndices.size() + (size_t)(tearCapacity - 1) * m_ProcessedIndexCount);
        // Each split adds one render vertex: 24 mesh vertices over 8 welded ones with a
        // tearCapacity of 2 need 24 + 8 = 32.
        const size_t renderRoom = meshVertexCount + (size_t)(tearCapacity - 1) * m_ProcessedVertexCount;
        m_RenderPositions.clear();
        m_RenderPositions.resize_filled(renderRoom, Vector3f(0, 0, 0));
        m_RenderNormals.clear();
        m_RenderNormals.resize_filled(renderRoom, Vector3f(0, 0, 0));
        m_DrawPositions = &m_RenderPositions;
        m_DrawNormals = &m_RenderNormals;
        m_DrawIndices = &m_RenderIndices;
        m_RenderVertexCount = meshVertexCount;
        m_RenderIndexCount = mesh->GetIndexCount();
    }

    const uint32_t available = mesh->GetAvailableChannels();
    const bool hasNormals = (available & kShaderChannelMaskNormal) != 0;
    // Logged, but setup goes on with zero normals.
    if (!hasNormals)
        LogClothError("Cloth simulation requires normals!");
    else
    {
        // Later vertices of a group overwrite earlier ones.
        const StrideIterator<Vector3f> normals = vertices.GetNormals();
        for (uint32_t i = 0; i < meshVertexCount; ++i)
            m_SimNormals[remap[i]] = normals[i];
    }

    if (!simulationOnly)
    {
        // Render vertex i is mesh vertex i with separate arrays, else welded
        // vertex i, whose group shares one value: its first mesh vertex's.
        dynamic_array<uint32_t> source;
        source.resize_filled(m_RenderVertexCount, 0);
        // The second loop counts down so that the lowest mesh vertex of a group is written last:
        // with 3 and 7 in one group, 7 is stored first and then replaced by 3.
        if (separate)
            for (uint32_t i = 0; i < m_RenderVertexCount; ++i)
                source[i] = i;
        else
            for (uint32_t i = meshVertexCount; i-- > 0;)
                source[remap[i]] = i;
        CopyRenderChannel(vertices, available, kShaderChannelTexCoord0, source, m_RenderUV0);
        CopyRenderChannel(vertices, available, kShaderChannelTexCoord1, source, m_RenderUV1);
        CopyRenderChannel(vertices, available, kShaderChannelColor, source, m_RenderColors);
        CopyRenderChannel(vertices, available, kShaderChannelTangent, source, m_RenderTangents);
    }

    if (transformToWorld)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformComponent() : nullptr;
        // Without a transform the data stays in the mesh's own space and setup still succeeds.
        if (transform != nullptr)
        {
            const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
            for (uint32_t i = 0; i < m_ProcessedVertexCount; ++i)
                m_SimPositions[i] = toWorld.MultiplyPoint3(m_SimPositions[i]);
            if (hasNormals)
            {
                // Free of scale, so that turned normals keep their length; the positions above
                // take the full matrix.
                const Matrix4x4f rotation = transform->GetLocalToWorldMatrixNoScale();
                for (uint32_t i = 0; i < m_ProcessedVertexCount; ++i)
                    m_SimNormals[i] = rotation.MultiplyVector3(m_SimNormals[i]);
            }
        }
    }
    // Kit and processed counts start equal; UpdateRenderData treats a later excess as the result
    // of tearing.
    m_KitVertexCount = m_ProcessedVertexCount;
    m_KitIndexCount = m_ProcessedIndexCount;
    m_KitParentIndexCount = 0;
    return true;
}

PhysicsKitClothMesh* Cloth::CookClothMesh(bool tearable)
{
    // At the limit, 32768 vertices and as many copies use the indices 0 to 65535, all that 16 bits
    // can hold.
    if (tearable && m_ProcessedVertexCount > kMostTearableVertices)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Cloth mesh has too many vertices to tear (%u, at most %u)",
                      m_ProcessedVertexCount, kMostTearableVertices);
        LogClothError(message);
        return nullptr;
    }
    PhysicsKitClothMeshDesc desc;
    // The processed counts, not the array sizes, which may include spare room for tearing.
    desc.numVertices = m_ProcessedVertexCount;
    desc.numTriangles = m_ProcessedIndexCount / 3;
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.points = m_SimPositions.data();
    desc.triangles = m_SimIndices.data();
    desc.flags = kClothMesh16BitIndices | (tearable ? kClothMeshTearable : 0);
    MemoryStream stream;
    PhysicsSDK* sdk = GetPhysicsSDK();
    PhysicsKitClothMesh* mesh = nullptr;
    // The leading :: picks the free function; without it the name would mean this method.
    if (sdk != nullptr && ::CookClothMesh(desc, stream))
        mesh = sdk->createClothMesh(stream);
    // A missing SDK, failed cooking and failed creation all end here, and the caller gets null.
    if (mesh == nullptr)
        LogClothError("Failed cooking cloth");
    return mesh;
}

void Cloth::FillClothDescriptor(PhysicsKitClothDesc& desc, bool tearable)
{
    PhysicsKitMeshData& data = desc.meshData;
    data.verticesPosBegin = m_SimPositions.data();
    data.verticesPosByteStride = sizeof(Vector3f);
    // The maximum is the room in the array, while the pointer below leads to the count in use,
    // which UpdateRenderData reads.
    data.maxVertices = (uint32_t)m_SimPositions.size();
    data.numVerticesPtr = &m_KitVertexCount;
    if (!m_SimNormals.empty())
    {
        data.verticesNormalBegin = m_SimNormals.data();
        data.verticesNormalByteStride = sizeof(Vector3f);
    }
    data.indicesBegin = m_SimIndices.data();
    data.indicesByteStride = sizeof(uint16_t);
    data.maxIndices = (uint32_t)m_SimIndices.size();
    data.numIndicesPtr = &m_KitIndexCount;
    data.flags = kMeshData16BitIndices;
    // Filled only for a tearCapacity of 2 or more; otherwise the description's own values stay.
    if (!m_ParentIndices.empty())
    {
        data.parentIndicesBegin = m_ParentIndices.data();
        data.parentIndicesByteStride = sizeof(uint16_t);
        data.maxParentIndices = (uint32_t)m_ParentIndices.size();
        data.numParentIndicesPtr = &m_KitParentIndexCount;
    }
    data.dirtyBufferFlagsPtr = &m_NewResults;
    if (GetGameObjectPtr() != nullptr)
        desc.collisionGroup = (int)GetGameObjectPtr()->GetLayer();
    // Needs the arrays and counts from SetupMeshData. It is null when cooking fails, and as this
    // method returns nothing, that null is the sign for the caller.
    desc.clothMesh = CookClothMesh(tearable);
    // The kit's ranges hold the stored values; 0 switches a part off by flag.
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // The four switchable flags are cleared first, so that a default in the description cannot
    // leave one on against the setting.
    uint32_t flags = desc.flags & ~(uint32_t)(kClothBending | kClothDamping | kClothGravity | kClothSelfCollision);
    if (m_BendingStiffness > 0.0f)
        flags |= kClothBending;
    if (m_Damping > 0.0f)
        flags |= kClothDamping;
    if (m_UseGravity)
        flags |= kClothGravity;
    if (m_SelfCollision)
        flags |= kClothSelfCollision;
    desc.flags = flags;
}

void Cloth::UpdateRenderData()
{
    if (m_KitVertexCount > m_ProcessedVertexCount)
    {
        // With 8 processed vertices and 10 in the kit, 2 are added: vertices 8 and 9.
        const uint32_t added = m_KitVertexCount - m_ProcessedVertexCount;
        if (!m_WeldRemap.empty())
        {
            for (uint32_t k = 0; k < added; ++k)
            {
                const uint32_t vertex = m_ProcessedVertexCount + k;
                // Grows together with the channels below, so that one index means the same render
                // vertex in each array.
                m_WeldRemap.push_back((uint16_t)vertex);
                const uint32_t parent = vertex < m_ParentIndices.size() ? m_ParentIndices[vertex] : 0;
                // The parent's first render vertex carries its UVs and colours.
                uint32_t from = 0;
                // The search also covers entries added earlier in this loop, so a copy of a copy
                // finds its parent.
                while (from < m_WeldRemap.size() && m_WeldRemap[from] != parent)
                    ++from;
                // A parent without a render vertex falls back to render vertex 0.
                if (from == m_WeldRemap.size())
                    from = 0;
                if (!m_RenderUV0.empty())
                    m_RenderUV0.push_back(m_RenderUV0[from]);
                if (!m_RenderUV1.empty())
                    m_RenderUV1.push_back(m_RenderUV1[from]);
                if (!m_RenderColors.empty())
                    m_RenderColors.push_back(m_RenderColors[from]);
                if (!m_RenderTangents.empty())
                    m_RenderTangents.push_back(m_RenderTangents[from]);
            }
        }
        else
        {
            for (uint32_t k = 0; k < added; ++k)
            {
                const uint32_t vertex = m_ProcessedVertexCount + k;
                const uint32_t parent = vertex < m_ParentIndices.size() ? m_ParentIndices[vertex] : 0;
                // Render and welded indices are the same here, so the parent is used directly,
                // without a search.
                if (!m_RenderUV0.empty())
                    m_RenderUV0.push_back(m_RenderUV0[parent]);
                if (!m_RenderUV1.empty())
                    m_RenderUV1.push_back(m_RenderUV1[parent]);
                if (!m_RenderColors.empty())
                    m_RenderColors.push_back(m_RenderColors[parent]);
                if (!m_RenderTangents.empty())
                    m_RenderTangents.push_back(m_RenderTangents[parent]);
            }
        }
        // Marks these vertices as handled; the next call appends just newer ones.
        m_ProcessedVertexCount = m_KitVertexCount;
        m_RenderVertexCount += added;
    }
    if (!m_WeldRemap.empty())
    {
        if (m_RenderPositions.size() < m_RenderVertexCount)
        {
            m_RenderPositions.resize_filled(m_RenderVertexCount, Vector3f(0, 0, 0));
            m_RenderNormals.resize_filled(m_RenderVertexCount, Vector3f(0, 0, 0));
        }
        // Several render vertices may read one welded vertex: both sides of a seam get the same
        // position and keep their own UVs.
        for (uint32_t i = 0; i < m_RenderVertexCount && i < m_WeldRemap.size(); ++i)
        {
            m_RenderPositions[i] = m_SimPositions[m_WeldRemap[i]];
            m_RenderNormals[i] = m_SimNormals[m_WeldRemap[i]];
        }
        if (m_KitIndexCount > m_ProcessedIndexCount)
        {
            for (uint32_t i = m_ProcessedIndexCount; i < m_KitIndexCount; ++i)
            {
                const uint16_t index = m_SimIndices[i];
                m_RenderIndices.push_back(index < m_ProcessedVertexCount ? index : m_WeldRemap[index]);
            }
            m_RenderIndexCount += m_KitIndexCount - m_ProcessedIndexCount;
            m_ProcessedIndexCount = m_KitIndexCount;
        }
    }
    else if (m_KitIndexCount > m_ProcessedIndexCount)
        m_ProcessedIndexCount = m_RenderIndexCount = m_KitIndexCount;
}
} // namespace Orrex
