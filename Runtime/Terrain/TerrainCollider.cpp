/*
 * Builds and tears down a terrain's physics: a height-field shape made from the heightmap's kit
 * object, and a capsule actor for each tree whose prefab supplies one. Create does the building
 * and begins with Cleanup, so a rebuild replaces what was there. The shape, the node in the
 * heightmap's collider list and the tree shapes are dropped together by Cleanup. Callbacks
 * registered for the class bring in the destruction of the terrain data and the raycast's request
 * for a texture coordinate.
 */
#include "Runtime/Terrain/TerrainCollider.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastTexCoord.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(TerrainCollider, &TerrainCollider::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)

namespace
{
const float kMinimumSize = 0.00001f;

// The whole flag word is compared, so a word that combines the destruction flag with others is
// passed over; the terrain data's destructor sends the flag alone.
void HandleTerrainChanged(Object* receiver, int, const MessagePayload& payload)
{
    // Height changes arrive through the heightmap's collider list.
    if (int(payload.data) == kTerrainWillBeDestroyed)
        static_cast<TerrainCollider*>(receiver)->Cleanup();
}

bool TerrainTexCoord(const Collider& collider, const Vector3f& point, Vector2f* texCoord)
{
    // False leaves texCoord untouched.
    if (!collider.IsDerivedFrom(ClassID::TerrainCollider))
        return false;
    *texCoord = static_cast<const TerrainCollider&>(collider).HitTexCoord(point);
    return true;
}

// The same rule as the collider base: contact reports follow the script
// messages the game object handles.
int ActorGroupForMask(uint32_t mask)
{
    // Bit 0 wins over bit 1: a mask of 3 gives group 2, a mask of 2 gives 1 and a mask of 4 gives
    // 0.
    if (mask & 1)
        return 2;
    if (mask & 2)
        return 1;
    return 0;
}
} // namespace

void TerrainCollider::InitializeClass()
{
    RegisterMessageCallback(ClassID::TerrainCollider, kOnTerrainChanged, &HandleTerrainChanged, kMessageParameterInt);
    SetTerrainRaycastTexCoord(&TerrainTexCoord);
}

// The inverse size stays at one until Create has a height field to measure, so until then
// HitTexCoord returns plain offsets from the origin.
TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CreateTreeColliders(true), m_HeightmapNode(this), m_InverseTerrainSize(1.0f, 1.0f, 1.0f)
{
}

TerrainCollider::~TerrainCollider()
{
    // The tree actors belong to the physics scene, not to this object, so they have to be released
    // by hand. After a Cleanup the list is empty and the loop does nothing.
    ReleaseTreeColliders();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    // Stored before the rebuild, since Create reads the member.
    m_TerrainData = terrainData;
    Create(nullptr);
}

void TerrainCollider::Create(Rigidbody* ignore)
{
    Cleanup();
    TerrainData* terrainData = m_TerrainData.Dereference();
    if (terrainData == nullptr)
        return;
    Heightmap& heightmap = terrainData->GetHeightmap();
    PhysicsKitHeightField* heightField = heightmap.AcquireKitHeightField();
    if (heightField == nullptr)
        return;

    PhysicsKitShapeDesc desc(kShapeHeightField);
    desc.heightField.heightField = heightField;
    // Turns raw samples into world heights: a sample of kHeightmapMaxHeight comes out at scale.y,
    // half of it at half that height.
    desc.heightField.heightScale = heightmap.GetScale().y / kHeightmapMaxHeight;
    desc.heightField.rowScale = heightmap.GetScale().x;
    desc.heightField.columnScale = heightmap.GetScale().z;
    // Clears the low seven bits: an index of 300 (0x12C) leaves 256 (0x100).
    desc.heightField.materialIndexHighBits = (uint32_t)heightmap.PhysicMaterialIndex() & 0xFF80;
    desc.heightField.holeMaterial = 1;
    desc.meshFlags = 1;

    const Vector3f size = heightmap.GetSize();
    m_InverseTerrainSize = Vector3f(1.0f / size.x, 1.0f / size.y, 1.0f / size.z);
    FinishCreate(desc, true, ignore);
    if (m_Shape == nullptr)
        return;
    // Joined only once a shape exists. The returns above leave the collider off the list, because
    // Cleanup has already removed it.
    heightmap.AddCollider(m_HeightmapNode);
    if (m_CreateTreeColliders && IsPlaying())
        CreateTreeColliders();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTreeColliders();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::ReleaseTreeColliders()
{
    for (PhysicsKitShape* shape : m_TreeShapes)
    {
        // The actor is reached through its shape, so both it and its scene are looked up before
        // the release. Clearing the list afterwards drops pointers that are dead by then and makes
        // a second call harmless.
        PhysicsKitActor& actor = shape->getActor();
        actor.getScene().releaseActor(actor);
    }
    m_TreeShapes.clear();
}

void TerrainCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape != nullptr)
        UpdatePose();
}

void TerrainCollider::UpdatePose()
{
    Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    m_Shape->getActor().setGlobalPose(ToKitPose(transform->GetPosition(), Quaternionf::identity));
}

// Offsets from the terrain's corner become fractions of its size: with the terrain at x = 100 and
// 500 wide, a hit at x = 225 gives 0.25. World z becomes the second coordinate, and height plays
// no part.
Vector2f TerrainCollider::HitTexCoord(const Vector3f& point) const
{
    const Transform* transform = GetTransform();
    const Vector3f origin = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return Vector2f((point.x - origin.x) * m_InverseTerrainSize.x, (point.z - origin.z) * m_InverseTerrainSize.z);
}

void TerrainCollider::CreateTreeColliders()
{
    TerrainData* terrainData = m_TerrainData.Dereference();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetTransform();
    PhysicsKitScene* scene = GetDynamicsScene();
    if (terrainData == nullptr || gameObject == nullptr || transform == nullptr || scene == nullptr)
        return;
    const TreeDatabase& trees = terrainData->GetTreeDatabase();
    const Vector3f terrainPosition = transform->GetPosition();
    const Vector3f size = terrainData->GetHeightmap().GetSize();

    // One description serves all trees: actorDesc keeps a pointer to this capsule, so the values
    // written in the loop are the ones the next createActor call reads.
    PhysicsKitShapeDesc capsule(kShapeCapsule);
    capsule.radius = 1.0f;
    capsule.height = 1.0f;
    capsule.shapeFlags = 0;
    capsule.materialIndex = GetMaterialIndex();
    capsule.userData = this;
    capsule.group = int(gameObject->GetLayer());
    PhysicsKitActorDesc actorDesc;
    actorDesc.shapes.push_back(&capsule);
    actorDesc.group = ActorGroupForMask(gameObject->GetSupportedMessages());
    actorDesc.body = nullptr;

    for (const TreeInstance& instance : trees.GetInstances())
    {
        const TreePrototype* prototype = trees.PrototypeOf(instance);
        if (prototype == nullptr)
        {
            ErrorString("Prototype for tree missing.");
            continue;
        }
        Orrex::GameObject* prefab = prototype->prefab.Dereference();
        const CapsuleCollider* prefabCapsule =
            prefab != nullptr ? static_cast<const CapsuleCollider*>(prefab->QueryComponent(ClassID::CapsuleCollider))
                              : nullptr;
        // A prefab without a capsule collider is an ordinary case and is skipped silently, unlike
        // a missing prototype.
        if (prefabCapsule == nullptr)
            continue;
        const float width = std::fabs(instance.widthScale);
        capsule.radius = std::max(kMinimumSize, prefabCapsule->GetRadius() * width);
        // The kit's height leaves out the round ends, so two scaled radii come off the full
        // height: height 4, height scale 1.5, radius 0.5 and width scale 1 give 6 - 1 = 5. A
        // capsule shorter than its two ends would go negative and is held at kMinimumSize.
        capsule.height = std::max(kMinimumSize, std::max(kMinimumSize, std::fabs(prefabCapsule->GetHeight() *
                                                                                instance.heightScale)) -
                                                    2.0f * prefabCapsule->GetRadius() * width);
        capsule.group = int(prefab->GetLayer());
        const Vector3f& centre = prefabCapsule->GetCenter();
        // Instance positions are fractions of the terrain's size: a terrain at x = 100, 500 wide,
        // with an instance at 0.5, centre 0.2 and width scale 2 gives 100 + 250 + 0.4 = 350.4. The
        // centre keeps the sign of the scale, while the radius uses its absolute value.
        const Vector3f position(terrainPosition.x + instance.position.x * size.x + centre.x * instance.widthScale,
                                terrainPosition.y + instance.position.y * size.y + centre.y * instance.heightScale,
                                terrainPosition.z + instance.position.z * size.z + centre.z * instance.widthScale);
        actorDesc.globalPose = ToKitPose(position, Quaternionf::identity);
        PhysicsKitActor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            // One failure gives up on all trees, so no partly covered forest is left behind; the
            // height field stays.
            ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            ReleaseTreeColliders();
            return;
        }
        m_TreeShapes.push_back(actor->getShapes()[0]);
    }
}
