/*
 * Binds one component to one crowd slot and keeps the two in step both ways. Setters store a value
 * and, where the crowd needs it, UpdateParameters clamps the fields and sends them to the slot.
 * Calls that need the slot look it up through m_CrowdHandle, which AddToManager fills and
 * RemoveFromManager clears. SetDestination and SetPath give the slot a goal; UpdateFromCrowd then
 * reads the result, decides on braking and re-planning, and writes the transform last. Transform
 * changes from elsewhere come back through OnTransformChanged, which is muted during those writes.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/DetourCrowd/Include/NavAgentCorridor.h"
#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshScriptQueries.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

namespace
{
// Doubles as the "not known" value: a heading still to be read from the transform, a destination
// not set yet, a remaining distance that cannot be told.
const float kInfinity = std::numeric_limits<float>::infinity();
// Keeps radius and height above zero, both as stored and again after scaling.
const float kMinimumSize = 0.00001f;
const float kMaximumSpeed = 1e15f;
// Flags a slot gets whatever the settings; FillCrowdSettings adds avoidance and link traversal on
// top.
const uint8_t kAgentBaseUpdateFlags = kNavCrowdSeparation | kNavCrowdVisibilityShortcuts | kNavCrowdTopologyReplan;
const float kTwoPi = 6.28318530718f;
const float kPi = 3.14159265359f;

void HandleTransformChanged(Object* receiver, int, const MessagePayload& payload)
{
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(int(payload.data));
}

// The comparison is false for NaN, so NaN becomes the minimum too; std::max(value, minimum) would
// let it through.
float AtLeast(float value, float minimum)
{
    return value > minimum ? value : minimum;
}

// Wraps into the range from 0 up to length, also for negative input, because floor rounds down:
// Repeat(-1, 6) is -1 + 6 = 5, where fmod would give -1.
float Repeat(float value, float length)
{
    return value - std::floor(value / length) * length;
}
} // namespace

// Starts without a slot: handle -1, target polygon all ones, destination and heading at infinity.
// The crowd-related members stay that way until AddToManager places the agent.
NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Destination(kInfinity, kInfinity, kInfinity), m_MeasuredVelocity(0.0f, 0.0f, 0.0f),
      m_Radius(0.5f), m_Height(2.0f),
      m_BaseOffset(0.0f), m_Speed(3.5f), m_AngularSpeed(120.0f), m_Heading(kInfinity), m_Acceleration(8.0f),
      m_StoppingDistance(0.0f), m_CrowdHandle(-1), m_TargetPolygon(~NavPolygonRef(0)), m_ObstacleAvoidanceType(4),
      m_WalkableMask(0xFFFFFFFFu), m_AutoTraverseOffMeshLink(true), m_AutoRepath(true),
      m_Control(kUpdatePosition | kUpdateRotation)
{
}

NavMeshAgent::~NavMeshAgent()
{
}

void NavMeshAgent::InitializeClass()
{
    RegisterMessageCallback(ClassID::NavMeshAgent, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

// Loaded values have not passed through the setters, so they are clamped here, and sent on if a
// slot already exists.
void NavMeshAgent::PostLoad(int mode)
{
    Super::PostLoad(mode);
    UpdateParameters();
}

// Brings the fields into the ranges the crowd settings rely on. UpdateParameters runs it before
// each send, so setters may store raw values. The base offset has no limit and is left alone.
void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // Floor first, then cap: -2 becomes 0 and infinity becomes kMaximumSpeed.
    m_Speed = std::min(AtLeast(m_Speed, 0.0f), kMaximumSpeed);
    m_StoppingDistance = AtLeast(m_StoppingDistance, 0.0f);
    m_Acceleration = AtLeast(m_Acceleration, 0.0f);
    m_AngularSpeed = AtLeast(m_AngularSpeed, 0.0f);
    m_Height = AtLeast(m_Height, kMinimumSize);
    m_Radius = AtLeast(m_Radius, kMinimumSize);
    // The crowd holds eight avoidance sets; anything else would index past them.
    m_ObstacleAvoidanceType = std::clamp(m_ObstacleAvoidanceType, 0, kNavAvoidanceSettingsCount - 1);
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    // The destination, heading and crowd state are the slot's: a reset after
    // joining (adding a component resets it twice) keeps them.
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AutoTraverseOffMeshLink = true;
    m_AutoRepath = true;
    // Or-ed in rather than assigned, so kBraking and kStopped survive along with the rest of the
    // slot's state.
    m_Control |= kUpdatePosition | kUpdateRotation;
}

// Takes the upper corner of the local bounds as the size. A box centred on the pivot with extent
// (0.5, 1, 0.5) gives radius 0.5, height 2 and base offset 1, which puts the foot at the bottom of
// the box. Without bounds the constructor's defaults apply. Going through the setters also updates
// a slot that is already placed.
void NavMeshAgent::ResetHook()
{
    AABB bounds;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        SetBaseOffset(top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
    SetBaseOffset(0.0f);
}

NavCrowd* NavMeshAgent::Crowd() const
{
    const NavMeshCrowdManager* manager = GetNavMeshCrowdManagerPtr();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

// Looked up anew on each call, so a cleared handle or a missing manager shows at once as null. The
// result is const: changes to the slot go through Crowd() with the handle.
const NavCrowdAgent* NavMeshAgent::Slot() const
{
    if (m_CrowdHandle < 0)
        return nullptr;
    const NavCrowd* crowd = Crowd();
    return crowd != nullptr ? crowd->AgentAt(m_CrowdHandle) : nullptr;
}

// A true result also means that the manager and Crowd() are non-null, since Slot() goes through
// both. Callers rely on this and use them without further checks.
bool NavMeshAgent::RequireSlot(const char* operation) const
{
    if (Slot() != nullptr)
        return true;
    ErrorStringWithInstanceID(
        FormatString("\"%s\" can only be called on an active agent that has been placed on a NavMesh.", operation),
        GetInstanceID());
    return false;
}

// Needs a game object. Values are taken as they stand, so the fields must already be within the
// ranges of CheckConsistency; the avoidance type in particular is narrowed to a byte.
void NavMeshAgent::FillCrowdSettings(NavCrowdAgentSettings& settings) const
{
    const Transform* transform = GetGameObjectPtr()->GetTransformComponent();
    const Vector3f scale = transform->GetWorldScaleLossy();
    // The crowd agent is round, so the larger horizontal scale wins: radius 0.5 at scale (2, 1,
    // -3) gives 1.5. The absolute value covers mirrored objects.
    const float horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    settings = NavCrowdAgentSettings{};
    // Clamped again after scaling, because a scale of 0 would otherwise bring a valid radius down
    // to 0.
    settings.radius = AtLeast(m_Radius * horizontal, kMinimumSize);
    settings.height = AtLeast(m_Height * std::fabs(scale.y), kMinimumSize);
    settings.maxAcceleration = m_Acceleration;
    settings.maxSpeed = m_Speed;
    settings.updateFlags = kAgentBaseUpdateFlags;
    // Type 0 means no avoidance: the flag stays off, and the type is passed on all the same.
    if (m_ObstacleAvoidanceType != 0)
        settings.updateFlags |= kNavCrowdAvoidance;
    if (m_AutoTraverseOffMeshLink)
        settings.updateFlags |= kNavCrowdTraverseOffMesh;
    settings.avoidanceType = uint8_t(m_ObstacleAvoidanceType);
    settings.walkableMask = m_WalkableMask;
    settings.owner = const_cast<NavMeshAgent*>(this);
}

// The slot tracks the point on the ground, while the transform sits m_BaseOffset above it. The
// offset is taken in local space here, so it follows the object's tilt; SetNextPosition takes it
// off world y instead.
Vector3f NavMeshAgent::FootPoint() const
{
    const Transform* transform = GetGameObjectPtr()->GetTransformComponent();
    if (m_BaseOffset == 0.0f)
        return transform->GetPosition();
    return transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

// The way back from FootPoint: places the transform so that its local offset point ends up on the
// given foot position.
void NavMeshAgent::SetTransformFromFoot(const float* foot)
{
    Transform* transform = GetGameObjectPtr()->GetTransformComponent();
    if (m_BaseOffset == 0.0f)
        transform->SetPosition(Vector3f(foot));
    else
        transform->SetPositionWithLocalOffset(Vector3f(foot), Vector3f(0.0f, m_BaseOffset, 0.0f));
}

// Outside play mode nothing is placed. On failure the error is logged and the handle stays -1, so
// later calls behave as without a slot.
void NavMeshAgent::AddToManager()
{
    if (!IsPlaying())
        return;
    NavMeshCrowdManager* manager = GetNavMeshCrowdManagerPtr();
    // No query means there is no mesh to place the agent on.
    if (manager == nullptr || manager->GetQuery() == nullptr)
    {
        ErrorStringWithInstanceID("Failed to create agent because there is no valid NavMesh", GetInstanceID());
        return;
    }
    NavCrowd* crowd = manager->GetCrowd();
    NavCrowdAgentSettings settings;
    FillCrowdSettings(settings);
    const Vector3f foot = FootPoint();
    m_CrowdHandle = crowd->PlaceAgent(foot.GetPtr(), settings);
    if (m_CrowdHandle == -1)
    {
        ErrorStringWithInstanceID("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    const NavCrowdAgent* agent = crowd->AgentAt(m_CrowdHandle);
    m_MeasuredVelocity = Vector3f(agent->measuredVelocity);
    // The agent starts with its own position as its goal. The target polygon is a real one from
    // here on, so HasPath then depends on the corners and the corridor length, and a first
    // destination in this same polygon only nudges the goal.
    m_TargetPolygon = agent->corridor.GetFirstPolygon();
    m_Destination = Vector3f(agent->corridor.GetPosition());
    NavAreaFilter* filter = crowd->AgentFilter(agent);
    if (const NavMeshLayers* layers = GetNavMeshLayersPtr())
    {
        // The filter belongs to the slot, so the costs can be set only after placing. This also
        // means that costs from SetLayerCost do not carry over to a new placement.
        for (int layer = 0; layer < NavMeshLayers::kLayerCount; ++layer)
            filter->SetAreaCost(layer, layers->GetLayer(layer).cost);
    }
    // Makes the first Turn start from the rotation the transform has by then.
    m_Heading = kInfinity;
}

// The handle is cleared even when the crowd is already gone, so it can never point into a later
// crowd. Clearing the target polygon makes HasPath false.
void NavMeshAgent::RemoveFromManager()
{
    if (m_CrowdHandle >= 0)
    {
        if (NavCrowd* crowd = Crowd())
            crowd->RetireAgent(m_CrowdHandle);
    }
    m_CrowdHandle = -1;
    m_TargetPolygon = ~NavPolygonRef(0);
}

// Clamping happens with or without a slot, so the getters return valid values even before the
// agent is placed.
void NavMeshAgent::UpdateParameters()
{
    CheckConsistency();
    if (Slot() == nullptr)
        return;
    NavCrowdAgentSettings settings;
    FillCrowdSettings(settings);
    Crowd()->UpdateAgentSettings(m_CrowdHandle, settings);
}

// Snaps the target to the nearest polygon the slot's filter accepts, within the crowd's placing
// extents. The stored goal changes only after the crowd has accepted the request; on a false
// return the old destination, target polygon and stop flag remain.
bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    if (!RequireSlot("SetDestination"))
        return false;
    NavCrowd* crowd = Crowd();
    const NavCrowdAgent* agent = Slot();
    NavPolygonRef found = 0;
    float snapped[3] = {target.x, target.y, target.z};
    const NavMeshStatus status = crowd->GetQuery()->FindNearestPolygonWithClearance(target.GetPtr(), crowd->GetPlacingExtents(),
                                                                                    crowd->AgentFilter(agent), &found, snapped);
    if (NavStatusFailed(status) || found == 0)
        return false;
    // A goal in another polygon needs a new request. Within the current target polygon the goal
    // point is only moved, which the else branch does.
    if (m_TargetPolygon == ~NavPolygonRef(0) || m_TargetPolygon != found)
    {
        if (!crowd->RequestAgentGoal(m_CrowdHandle, found, snapped))
            return false;
        m_TargetPolygon = found;
    }
    else if (!crowd->NudgeAgentGoal(m_CrowdHandle, found, snapped))
    {
        return false;
    }
    m_Destination = Vector3f(snapped);
    m_Control &= ~kStopped;
    return true;
}

Vector3f NavMeshAgent::GetDestination() const
{
    const NavCrowdAgent* agent = Slot();
    // While a request is pending, the corridor's goal need not be the requested one yet, so the
    // stored destination is returned.
    if (agent != nullptr && HasPath() && !agent->requestPending)
        return Vector3f(agent->corridor.GetGoal());
    return m_Destination;
}

float NavMeshAgent::GetRemainingDistance()
{
    if (!RequireSlot("GetRemainingDistance"))
        return kInfinity;
    const NavCrowdAgent* agent = Slot();
    if (agent->cornerCount > 0)
    {
        const int last = agent->cornerCount - 1;
        // The last corner counts only if it is flagged as the end of the path; otherwise more path
        // follows beyond the known corners. The distance is a straight line from the agent, not a
        // sum over corners: legs of 3 and 4 at a right angle give 5, not 7.
        if ((agent->cornerFlags[last] & 2) == 0)
            return kInfinity;
        return Magnitude(Vector3f(&agent->cornerPoints[last * 3]) - Vector3f(agent->position));
    }
    // With no corners, a one-polygon corridor has the goal in the agent's own polygon, so the
    // straight distance still holds.
    if (agent->corridor.GetCount() == 1)
        return Magnitude(Vector3f(agent->corridor.GetGoal()) - Vector3f(agent->position));
    return kInfinity;
}

// Leaves m_Destination as it is, which lets UpdateFromCrowd drop the path and then ask for the
// same destination again.
void NavMeshAgent::ResetPath()
{
    if (!RequireSlot("ResetPath"))
        return;
    Crowd()->ResetAgentTarget(m_CrowdHandle);
    m_Control &= ~(kBraking | kStopped);
    m_TargetPolygon = ~NavPolygonRef(0);
}

void NavMeshAgent::Stop(bool stopUpdates)
{
    if (!RequireSlot("Stop"))
        return;
    // Only a flag; the next UpdateFromCrowd passes it on to the crowd. The path is kept, so Resume
    // can go on with it.
    m_Control |= kStopped;
    if (stopUpdates)
    {
        const float zero[3] = {0, 0, 0};
        Crowd()->SetAgentVelocity(m_CrowdHandle, zero);
        m_Control &= ~(kUpdatePosition | kUpdateRotation);
    }
}

void NavMeshAgent::Resume()
{
    if (!RequireSlot("Resume"))
        return;
    m_Control &= ~kStopped;
    // The setters are called only when updates are off, because switching on has side effects: it
    // moves the slot to the transform and reads the heading again.
    if (!GetUpdatePosition())
        SetUpdatePosition(true);
    if (!GetUpdateRotation())
        SetUpdateRotation(true);
}

// The polygon test comes first, since after ResetPath the agent has no goal whatever the corridor
// still holds.
bool NavMeshAgent::HasPath() const
{
    const NavCrowdAgent* agent = Slot();
    if (agent == nullptr || m_TargetPolygon == ~NavPolygonRef(0))
        return false;
    return agent->cornerCount > 0 || agent->corridor.GetCount() > 1;
}

bool NavMeshAgent::IsPathPending() const
{
    const NavCrowdAgent* agent = Slot();
    return agent != nullptr && agent->requestPending != 0;
}

bool NavMeshAgent::IsPathStale() const
{
    const NavCrowdAgent* agent = Slot();
    if (agent == nullptr)
        return false;
    const int32_t stamp = agent->corridor.GetChangeStamp();
    // A non-null slot implies a manager, so the pointer needs no check here. A stamp of 0 counts
    // as stale whatever the tile set's counter is.
    const NavMeshTileSet* tileSet = GetNavMeshCrowdManagerPtr()->GetTileSet();
    return stamp == 0 || tileSet == nullptr || stamp != tileSet->GetChangeCounter();
}

int NavMeshAgent::GetPathStatus() const
{
    const NavCrowdAgent* agent = Slot();
    if (agent == nullptr || !agent->corridor.IsValid())
        return 2;
    return agent->corridor.IsPartial() ? 1 : 0;
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const NavCrowdAgent* agent = Slot();
    return agent != nullptr && agent->state == kNavAgentTraversing;
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (RequireSlot("CompleteOffMeshLink"))
        Crowd()->CompleteLinkTraversal(m_CrowdHandle);
}

void NavMeshAgent::GetCurrentOffMeshLinkData(uint32_t words[10]) const
{
    // Zeroed before any early return, so the first word is 1 only when the rest has been filled
    // in.
    std::fill(words, words + 10, 0u);
    if (!IsOnOffMeshLink())
        return;
    const NavCrowdLinkTraversal* traversal = Crowd()->GetLinkTraversal(m_CrowdHandle);
    const NavMeshTileSet* tileSet = GetNavMeshCrowdManagerPtr()->GetTileSet();
    if (traversal == nullptr || tileSet == nullptr)
        return;
    uint16_t state = 0;
    uint16_t kind = 0;
    uint32_t userID = 0;
    tileSet->GetOffMeshConnectionState(traversal->connectionRef, &state);
    tileSet->GetOffMeshConnectionKind(traversal->connectionRef, &kind);
    if (NavStatusFailed(tileSet->GetOffMeshConnectionUserID(traversal->connectionRef, &userID)))
        userID = 0;
    words[0] = 1;
    // Holds the masked flag itself, so it is either 0 or kNavOffMeshActivated. The points below
    // are copied as raw float bits.
    words[1] = state & kNavOffMeshActivated;
    words[2] = userID;
    words[3] = kind;
    std::memcpy(&words[4], traversal->startPoint, sizeof(float) * 3);
    std::memcpy(&words[7], traversal->endPoint, sizeof(float) * 3);
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    const NavCrowdLinkTraversal* traversal = Crowd()->GetLinkTraversal(m_CrowdHandle);
    const NavMeshTileSet* tileSet = GetNavMeshCrowdManagerPtr()->GetTileSet();
    if (traversal == nullptr || tileSet == nullptr)
        return;
    uint16_t state = 0;
    uint32_t userID = 0;
    // A connection with a stored ID belongs to a link component, which then makes the change. If
    // that component is not found nothing happens; the settings are used only for connections
    // without an ID.
    if (!NavStatusFailed(tileSet->GetOffMeshConnectionState(traversal->connectionRef, &state)) &&
        (state & kNavOffMeshUserIDStored) != 0)
    {
        tileSet->GetOffMeshConnectionUserID(traversal->connectionRef, &userID);
        if (OffMeshLink* link = FindOffMeshLink(int(userID)))
            link->SetActivated(activated);
        return;
    }
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshConnectionActivated(traversal->connectionRef, activated);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    // The crowd ignores a handle outside its slots.
    if (m_CrowdHandle < 0)
        return;
    if (NavCrowd* crowd = Crowd())
        crowd->SetAgentVelocity(m_CrowdHandle, velocity.GetPtr());
}

Vector3f NavMeshAgent::GetNextPosition() const
{
    const NavCrowdAgent* agent = Slot();
    const Transform* transform = GetGameObjectPtr()->GetTransformComponent();
    if (agent == nullptr)
        return transform->GetPosition();
    if (m_BaseOffset == 0.0f)
        return Vector3f(agent->position);
    return transform->GetPositionWithLocalOffset(Vector3f(agent->position), Vector3f(0.0f, m_BaseOffset, 0.0f));
}

void NavMeshAgent::SetNextPosition(const Vector3f& position)
{
    if (Slot() != nullptr)
    {
        // With base offset 0.5, a position at height 2 moves the slot toward height 1.5.
        const Vector3f foot(position.x, position.y - m_BaseOffset, position.z);
        Crowd()->MoveAgent(m_CrowdHandle, foot.GetPtr());
    }
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    const NavCrowdAgent* agent = Slot();
    if (agent == nullptr)
        return GetGameObjectPtr()->GetTransformComponent()->GetPosition();
    return Vector3f(Crowd()->GetSteeringTarget(agent));
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const NavCrowdAgent* agent = Slot();
    return agent != nullptr ? Vector3f(agent->plannedVelocity) : Vector3f(0, 0, 0);
}

Vector3f NavMeshAgent::GetPathEndPosition() const
{
    // Without a slot, like the next position: where the transform is.
    const NavCrowdAgent* agent = Slot();
    if (agent == nullptr)
        return GetGameObjectPtr()->GetTransformComponent()->GetPosition();
    return Vector3f(agent->corridor.GetGoal());
}

float NavMeshAgent::GetLayerCost(int layer) const
{
    if (!RequireSlot("GetLayerCost"))
        return 0.0f;
    if (layer < 0 || layer >= NavMeshLayers::kLayerCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return Crowd()->AgentFilter(Slot())->GetAreaCost(layer);
}

// Changes this slot's filter only; the shared layer costs stay as they are.
void NavMeshAgent::SetLayerCost(int layer, float cost)
{
    if (!RequireSlot("SetLayerCost"))
        return;
    if (layer < 0 || layer >= NavMeshLayers::kLayerCount)
    {
        ErrorString("Index out of bounds");
        return;
    }
    Crowd()->AgentFilter(Slot())->SetAreaCost(layer, cost);
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = radius;
    UpdateParameters();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = height;
    UpdateParameters();
}

// The crowd settings do not contain the offset, so UpdateParameters is not needed. The slot stays
// put and the transform moves to the new height above it.
void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    if (const NavCrowdAgent* agent = Slot())
    {
        if (GetUpdatePosition())
            SetTransformFromFoot(agent->position);
    }
}

// A negative speed passes this clamp but ends up as 0 in CheckConsistency, which UpdateParameters
// runs next.
void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = std::clamp(speed, -kMaximumSpeed, kMaximumSpeed);
    UpdateParameters();
}

// The crowd does not get this value; Turn reads it in degrees per second. UpdateParameters matters
// here for the clamp to 0 or more.
void NavMeshAgent::SetAngularSpeed(float speed)
{
    m_AngularSpeed = speed;
    UpdateParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    UpdateParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int type)
{
    m_ObstacleAvoidanceType = type;
    UpdateParameters();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    if (const NavCrowdAgent* agent = Slot())
    {
        // The corridor was planned with the old mask. A partial one is included even without a
        // path, since the new mask may change how far it can reach.
        if (HasPath() || agent->corridor.IsPartial())
            Crowd()->MarkCorridorStale(m_CrowdHandle);
    }
    UpdateParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool value)
{
    m_AutoTraverseOffMeshLink = value;
    UpdateParameters();
}

void NavMeshAgent::SetUpdatePosition(bool value)
{
    if (value)
        m_Control |= kUpdatePosition;
    else
        m_Control &= ~kUpdatePosition;
    // The transform may have moved while updates were off. Without this, the next UpdateFromCrowd
    // would pull it back to the slot's old position.
    if (value && Slot() != nullptr)
        Crowd()->SetAgentPosition(m_CrowdHandle, FootPoint().GetPtr());
}

void NavMeshAgent::SetUpdateRotation(bool value)
{
    if (value)
        m_Control |= kUpdateRotation;
    else
        m_Control &= ~kUpdateRotation;
    // Picks up a rotation set while updates were off, so that Turn continues from it.
    if (value)
        m_Heading = QuaternionToEuler(GetGameObjectPtr()->GetTransformComponent()->GetRotation()).y;
}

// The order matters: measure, brake, re-plan, end the path, then write the transform. The agent
// pointer refers to the live slot, so later steps see what earlier ones changed.
void NavMeshAgent::UpdateFromCrowd(float dt)
{
    const NavCrowdAgent* agent = Slot();
    if (agent == nullptr)
        return;
    m_MeasuredVelocity = Vector3f(agent->measuredVelocity);
    NavCrowd* crowd = Crowd();
    const float remaining = GetRemainingDistance();

    // An unknown distance is infinite and never brakes. The comparison is strict, so a stopping
    // distance of 0 never brakes either.
    const bool brake = m_StoppingDistance > remaining && HasPath();
    if (brake)
        m_Control |= kBraking;
    else
        m_Control &= ~kBraking;
    // Sent on each update, so the crowd resumes by itself once neither reason to stop holds.
    if ((m_Control & kStopped) != 0 || brake)
        crowd->StopAgent(m_CrowdHandle);
    else
        crowd->ResumeAgent(m_CrowdHandle);

    if (m_AutoRepath)
    {
        const bool invalid = !agent->corridor.IsValid();
        // A partial path is planned again only once the agent is within its scaled radius of the
        // path's end and the mesh has changed since; on an unchanged mesh it would ask for the
        // same path on each update.
        const bool partialAndStale = agent->state != kNavAgentTraversing && agent->corridor.IsPartial() && IsPathStale() &&
                                     remaining <= agent->settings.radius;
        if (invalid || partialAndStale)
        {
            const Vector3f destination = m_Destination;
            ResetPath();
            SetDestination(destination);
        }
    }

    // Ends the path once the agent is within the stopping distance. A re-plan above has already
    // cleared kBraking through ResetPath, so a fresh goal is not dropped here.
    if ((m_Control & kBraking) != 0 && !agent->requestPending)
        ResetPath();

    MessageHandler& handler = GetMessageHandler();
    // Otherwise the writes below would come back through OnTransformChanged, push the position
    // into the slot again and discard m_Heading. The switch covers the whole class, so no path may
    // return before it is enabled again.
    handler.SetMessageEnabled(ClassID::NavMeshAgent, kOnTransformChanged.messageID, false);
    if (GetUpdatePosition())
        SetTransformFromFoot(agent->position);
    if (GetUpdateRotation())
        Turn(dt);
    handler.SetMessageEnabled(ClassID::NavMeshAgent, kOnTransformChanged.messageID, true);
}

// Turns the heading toward the direction of movement. The caller must have checked the slot, which
// is used here without a null test.
void NavMeshAgent::Turn(float dt)
{
    Transform* transform = GetGameObjectPtr()->GetTransformComponent();
    if (m_Heading == kInfinity)
        m_Heading = QuaternionToEuler(transform->GetRotation()).y;
    const float* velocity = Slot()->velocity;
    const float vx = velocity[0];
    const float vz = velocity[2];
    const float speedSqr = vx * vx + vz * vz;
    // Below about 0.03 units per second the direction is mostly noise, so the heading is kept.
    if (speedSqr > 0.001f)
    {
        // Heading 0 faces +z, hence x before z: moving along +x gives a quarter turn.
        const float target = std::atan2(vx, vz);
        // Gives the shorter way round. From heading 3 to target -3 the difference is -6, which
        // wraps to about 0.28, a small turn instead of almost a full circle.
        float d = Repeat(target - m_Heading, kTwoPi);
        if (d > kPi)
            d -= kTwoPi;
        const float limit = DegreesToRadians(m_AngularSpeed);
        // The rate falls as the remaining angle shrinks and grows with speed, up to the limit. At
        // 1 radian off, speed 3 and 120 degrees per second, the rate is min(4, 2.09), so 0.02
        // seconds turns about 0.042 radians.
        const float step = dt * std::min(std::fabs(d) * (std::sqrt(speedSqr) + 1.0f), limit);
        // Limited to the remaining angle, so a long dt cannot overshoot the target.
        m_Heading += (d < 0.0f ? -1.0f : 1.0f) * std::min(std::fabs(d), step);
    }
    // Sets a pure rotation about y, so pitch and roll on the transform are replaced, even while
    // the agent stands still.
    transform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), m_Heading));
}

void NavMeshAgent::OnTransformChanged(int mask)
{
    if (Slot() == nullptr)
        return;
    if ((mask & 1) != 0)
        Crowd()->SetAgentPosition(m_CrowdHandle, FootPoint().GetPtr());
    if ((mask & 2) != 0)
        m_Heading = kInfinity;
    // The radius and height sent to the crowd depend on the scale, so they are computed again.
    if ((mask & 8) != 0)
        UpdateParameters();
}

// Must be called with a slot; neither the agent nor the crowd is checked.
uint32_t NavMeshAgent::CurrentPolygonMask() const
{
    const NavCrowdAgent* agent = Slot();
    const NavMeshPathQuery* query = Crowd()->GetQuery();
    if (agent->state == kNavAgentTraversing)
        if (const NavCrowdLinkTraversal* traversal = Crowd()->GetLinkTraversal(m_CrowdHandle))
            return query->GetPolygonMask(traversal->connectionRef);
    return query->GetPolygonMask(agent->corridor.GetFirstPolygon());
}

bool NavMeshAgent::SamplePathPosition(uint32_t passableMask, float maxDistance, NavMeshHit& hit)
{
    if (!RequireSlot("SamplePathPosition"))
        return false;
    const NavCrowdAgent* agent = Slot();
    // Works on a copy, so narrowing the mask does not affect how the slot itself plans.
    NavAreaFilter filter = *Crowd()->AgentFilter(agent);
    filter.SetIncludeMask(filter.GetIncludeMask() & passableMask);

    if (agent->cornerCount == 0 || maxDistance <= 0.0f)
    {
        hit.position = Vector3f(agent->position);
        hit.normal = Vector3f();
        hit.distance = 0.0f;
        hit.mask = int32_t(CurrentPolygonMask());
        hit.hit = 0;
        return false;
    }
    Vector3f start(agent->corridor.GetPosition());
    // The polygon underfoot is already excluded: blocked at distance 0, before any corner is
    // tried.
    if (!Crowd()->GetQuery()->PolygonPassesFilter(agent->corridor.GetFirstPolygon(), &filter))
    {
        hit.position = start;
        hit.normal = Vector3f();
        hit.distance = 0.0f;
        hit.mask = int32_t(CurrentPolygonMask());
        hit.hit = 1;
        return true;
    }

    NavMesh* mesh = NavMeshScripts::SceneNavMesh();
    float walked = 0.0f;
    for (int i = 0; i < agent->cornerCount; ++i)
    {
        const Vector3f corner(&agent->cornerPoints[i * 3]);
        // The ray's distance starts at this segment, so the length walked so far is added: a hit
        // 1.5 into a segment after 3 walked lies at 4.5. A hit beyond maxDistance does not count
        // as blocking.
        if (mesh != nullptr && mesh->Raycast(start, corner, hit, filter) && maxDistance >= walked + hit.distance)
        {
            hit.distance += walked;
            return true;
        }
        const float length = Magnitude(corner - start);
        if (walked + length > maxDistance)
        {
            // walked never exceeds maxDistance here, so length is above 0 and the division holds.
            // With segments of 3 and 4 and maxDistance 5, the second gives (5 - 3) / 4, half way
            // along it.
            hit.position = Lerp(start, corner, (maxDistance - walked) / length);
            hit.normal = Vector3f();
            hit.distance = maxDistance;
            hit.mask = int32_t(Crowd()->GetQuery()->GetPolygonMask(agent->cornerRefs[i]));
            hit.hit = 0;
            return false;
        }
        walked += length;
        start = corner;
    }
    return false;
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit)
{
    if (!RequireSlot("Raycast"))
        return false;
    NavMesh* mesh = NavMeshScripts::SceneNavMesh();
    const NavCrowdAgent* agent = Slot();
    // Without a scene mesh the result is false, the same as an unobstructed ray, and hit is not
    // written.
    return mesh != nullptr && mesh->Raycast(Vector3f(agent->corridor.GetPosition()), target, hit, *Crowd()->AgentFilter(agent));
}

bool NavMeshAgent::FindClosestEdge(NavMeshHit& hit)
{
    if (!RequireSlot("DistanceToEdge"))
        return false;
    NavMesh* mesh = NavMeshScripts::SceneNavMesh();
    const NavCrowdAgent* agent = Slot();
    return mesh != nullptr && mesh->FindClosestEdge(Vector3f(agent->corridor.GetPosition()), hit, *Crowd()->AgentFilter(agent));
}

bool NavMeshAgent::CalculatePathInternal(const Vector3f& target, NavMeshPath& path)
{
    if (!RequireSlot("CalculatePolygonPath"))
        return false;
    NavMesh* mesh = NavMeshScripts::SceneNavMesh();
    const NavCrowdAgent* agent = Slot();
    return mesh != nullptr &&
           mesh->CalculatePolygonPath(Vector3f(agent->corridor.GetPosition()), target, *Crowd()->AgentFilter(agent), path) > 0;
}

void NavMeshAgent::CopyPathTo(NavMeshPath& path) const
{
    const NavCrowdAgent* agent = Slot();
    if (agent == nullptr)
    {
        path.polygonCount = 0;
        path.status = kNavMeshPathInvalid;
        return;
    }
    const NavAgentCorridor& corridor = agent->corridor;
    // The caller's array holds kMaxPolygons entries, so a longer corridor is cut to that many.
    const int count = std::min(corridor.GetCount(), int(NavMeshPath::kMaxPolygons));
    std::copy(corridor.GetPath(), corridor.GetPath() + count, path.polygons);
    path.polygonCount = count;
    path.source = Vector3f(corridor.GetPosition());
    path.target = Vector3f(corridor.GetGoal());
    path.status = GetPathStatus();
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (Slot() == nullptr)
        return false;
    // The old path goes first, even if the new one turns out to be invalid or empty; true then
    // means only that a slot was there to be reset.
    ResetPath();
    if (path.status == kNavMeshPathInvalid || path.polygonCount <= 0)
        return true;
    const int count = std::min(path.polygonCount, int(NavMeshPath::kMaxPolygons));
    Crowd()->SetAgentPath(m_CrowdHandle, path.target.GetPtr(), path.polygons, count,
                          path.status == kNavMeshPathPartial);
    // The path's end is the goal now: it has a path, it brakes and re-plans
    // toward it.
    m_TargetPolygon = path.polygons[count - 1];
    m_Destination = path.target;
    return true;
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!RequireSlot("Move"))
        return;
    // Starts from the slot's position rather than the transform's, so the base offset plays no
    // part.
    const Vector3f moved = Vector3f(Slot()->position) + offset;
    Crowd()->MoveAgent(m_CrowdHandle, moved.GetPtr());
    // Reads the slot again, because the crowd decides where the move really ends and the transform
    // must follow that, not the requested point.
    if (GetUpdatePosition())
        SetTransformFromFoot(Slot()->position);
}
