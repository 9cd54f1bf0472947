#pragma once
// NavMeshAgent (class 195): walks its game object over the scene's
// navigation mesh. While playing it owns one crowd slot; after every crowd
// step it writes the slot's position and heading onto its Transform, brakes
// near the end of its path and plans again when the path went bad. Main
// thread only.

#include "External/Detour/Include/NavMeshStatus.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"

#include <cstdint>

class NavCrowd;
struct NavCrowdAgent;
struct NavCrowdAgentSettings;
struct NavMeshHit;
struct NavMeshPath;

class NavMeshAgent : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);

    // Registers the transform-changed handler.
    static void InitializeClass();

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Sizes the agent to the game object's local bounds when it has some.
    void ResetHook() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Consistency, then the settings to the slot when there is one.
    void UpdateParameters();
    // After each crowd step: braking, re-planning, the transform writes.
    void UpdateFromCrowd(float dt);
    // The transform's change mask: 1 position, 2 rotation, 8 scale.
    void OnTransformChanged(int mask);

    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination() const;
    // Straight distance to the path's end once it is among the corners; +inf
    // before.
    float GetRemainingDistance();
    void ResetPath();
    void Stop(bool stopUpdates);
    void Resume();

    bool HasPath() const;
    bool IsPathPending() const;
    bool IsPathStale() const;
    // 0 complete, 1 partial, 2 invalid.
    int GetPathStatus() const;
    bool IsOnOffMeshLink() const;
    void CompleteOffMeshLink();
    // Ten words: valid, activated, link instance ID, link type, start (3
    // floats), end (3 floats); all 0 off a link.
    void GetCurrentOffMeshLinkData(uint32_t words[10]) const;
    // Through the link's component when the connection names one.
    void ActivateCurrentOffMeshLink(bool activated);
    // The crowd's measured velocity of its latest update; zero without a
    // slot. A placed agent's crowd lives as long as the manager does.
    // Inline: a returned vector out of line goes through the stack twice.
    Vector3f GetVelocity() const
    {
        if (m_CrowdHandle < 0 || GetNavMeshCrowdManagerPtr() == nullptr)
            return Vector3f(0.0f, 0.0f, 0.0f);
        return m_MeasuredVelocity;
    }
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetNextPosition() const;
    // Moves the slot along the surface; the base offset is taken off in
    // world space.
    void SetNextPosition(const Vector3f& position);
    Vector3f GetSteeringTarget() const;
    Vector3f GetDesiredVelocity() const;
    Vector3f GetPathEndPosition() const;
    float GetLayerCost(int layer) const;
    void SetLayerCost(int layer, float cost);

    // Walks the corners up to maxDistance with the passable layers; true
    // when something blocks the way within it.
    bool SamplePathPosition(uint32_t passableMask, float maxDistance, NavMeshHit& hit);
    // The scene mesh's queries from the corridor position, with the slot's
    // filter.
    bool Raycast(const Vector3f& target, NavMeshHit& hit);
    bool FindClosestEdge(NavMeshHit& hit);
    // True when at least one polygon was found.
    bool CalculatePathInternal(const Vector3f& target, NavMeshPath& path);
    // Without a slot: no polygons, status 2.
    void CopyPathTo(NavMeshPath& path) const;
    // Follows a planned path; an invalid or empty one only resets. False
    // without a slot.
    bool SetPath(const NavMeshPath& path);
    // Along the surface by offset; the transform follows when position
    // updates are on.
    void Move(const Vector3f& offset);

    int GetCrowdHandle() const { return m_CrowdHandle; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float speed);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int type);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool value) { m_AutoRepath = value; }
    bool GetUpdatePosition() const { return (m_Control & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return (m_Control & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool value);
    bool IsStopped() const { return (m_Control & kStopped) != 0; }
    bool IsBraking() const { return (m_Control & kBraking) != 0; }
    // Radians; +inf until read back from the transform.
    float GetHeading() const { return m_Heading; }

    // The settings the slot gets; owner is this agent.
    void FillCrowdSettings(NavCrowdAgentSettings& settings) const;

protected:
    ~NavMeshAgent() override;

private:
    enum
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kBraking = 4,
        kStopped = 8,
    };

    NavCrowd* Crowd() const;
    // Null without a slot.
    const NavCrowdAgent* Slot() const;
    // Logs the active-agent error naming the operation when there is no slot.
    bool RequireSlot(const char* operation) const;
    Vector3f FootPoint() const;
    // The layer mask of the link being crossed, else of the first corridor
    // polygon.
    uint32_t CurrentPolygonMask() const;
    void SetTransformFromFoot(const float* foot);
    void Turn(float dt);

    Vector3f m_Destination;
    // The slot's measuredVelocity, copied when the slot is placed and after
    // every crowd update (it changes only then), so that scripts reading the
    // velocity do not reach into the crowd's slots: the slot look-up was a
    // quarter of a binding turn (bench/Runtime/Export/NavigationBindingsBench).
    Vector3f m_MeasuredVelocity;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Heading;
    float m_Acceleration;
    float m_StoppingDistance;
    int32_t m_CrowdHandle;
    NavPolygonRef m_TargetPolygon;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoRepath;
    uint8_t m_Control;
};

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}
