#pragma once
// Character controllers: a capsule standing upright (+Y) that moves by sweep
// and slide instead of by simulation. A move goes up by any upward part,
// sideways sliding along what it meets, then down by any downward part; a
// walk that meets something low enough to step onto goes up by the step
// offset first and down by it after. The skin width is kept as a gap
// around the capsule. Surfaces steeper than the slope limit, and any met
// higher than the step offset above the feet, block like walls. Each shape
// touched during a move is reported once, after the move, to the hit
// report. The capsule is a kinematic actor of the scene with one capsule
// shape, placed at the controller's position by updateControllers so bodies
// meet it in the next simulate. Positions are double precision. Refused
// settings (negative or not finite) go to the SDK's output stream and keep
// the old value. Made and released by the manager. Main thread.

#include "Platform/physicskit/PhysicsKitCallbacks.h"
#include "Platform/physicskit/PhysicsKitTypes.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

class PhysicsKitActor;
class PhysicsKitScene;
class PhysicsKitShape;
class PhysicsKitCapsuleController;
class PhysicsKitControllerManager;

struct PhysicsKitExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

// The collision flags a move returns.
enum PhysicsKitControllerFlags
{
    kControllerCollisionSides = 1, // met something while moving sideways
    kControllerCollisionUp = 2,    // met something above
    kControllerCollisionDown = 4,  // stands on something
};

// A shape the capsule touched during a move.
struct PhysicsKitControllerShapeHit
{
    PhysicsKitCapsuleController* controller = nullptr;
    PhysicsKitShape* shape = nullptr;
    PhysicsKitExtendedVec3 worldPos; // the contact on the shape
    PhysicsKitVec3 worldNormal;      // from the shape toward the capsule
    PhysicsKitVec3 dir;              // the move's unit direction
    float length = 0.0f;             // the move's length [Units: m]
};

// Another controller's capsule touched during a move.
struct PhysicsKitControllersHit
{
    PhysicsKitCapsuleController* controller = nullptr;
    PhysicsKitCapsuleController* other = nullptr;
};

// Receives a move's touches; the answers are kept for the kit's form (0: no
// action) and ignored.
class PhysicsKitUserControllerHitReport
{
public:
    virtual ~PhysicsKitUserControllerHitReport() {}
    virtual int onShapeHit(const PhysicsKitControllerShapeHit& hit) = 0;
    virtual int onControllerHit(const PhysicsKitControllersHit& hit) = 0;
};

struct PhysicsKitCapsuleControllerDesc
{
    PhysicsKitExtendedVec3 position; // the capsule's centre
    int upDirection;                 // 1 (+Y) [Limit: 1]
    float slopeLimit;                // cosine of the steepest walkable slope, 0.707; 0: any [Limit: >= 0]
    float skinWidth;                 // 0.1 [Limit: >= 0] [Units: m]
    float stepOffset;                // 0.5 [Limit: >= 0] [Units: m]
    PhysicsKitUserControllerHitReport* callback; // null: touches are not reported
    int interactionFlag;             // 0, stored only
    void* userData;
    float radius;                    // 0 [Limit: > 0] [Units: m]
    float height;                    // between the cap centres, 0 [Limit: > 0] [Units: m]
    PhysicsKitCapsuleControllerDesc();
    bool IsValid() const;
};

class PhysicsKitCapsuleController
{
public:
    PhysicsKitCapsuleController(PhysicsKitControllerManager& manager, PhysicsKitScene& scene,
                                const PhysicsKitCapsuleControllerDesc& desc, PhysicsKitActor& actor);
    ~PhysicsKitCapsuleController();
    PhysicsKitCapsuleController(const PhysicsKitCapsuleController&) = delete;
    PhysicsKitCapsuleController& operator=(const PhysicsKitCapsuleController&) = delete;

    // Moves by displacement among shapes whose group has its bit in
    // activeGroups; a displacement shorter than minDist moves nothing and
    // answers flags 0. Sharpness and the groups mask are accepted for the
    // kit's form and ignored (the position is not filtered).
    void move(const PhysicsKitVec3& displacement, uint32_t activeGroups, float minDist, uint32_t& collisionFlags,
              float sharpness = 1.0f, const void* groups = nullptr);
    // Teleports the capsule and its actor.
    bool setPosition(const PhysicsKitExtendedVec3& position);
    const PhysicsKitExtendedVec3& getPosition() const { return m_Position; }
    const PhysicsKitExtendedVec3& getFilteredPosition() const { return m_Position; }
    PhysicsKitActor* getActor() const { return &m_Actor; }
    PhysicsKitScene& getScene() const { return m_Scene; }
    bool setStepOffset(float offset);
    float getStepOffset() const { return m_Desc.stepOffset; }
    bool setRadius(float radius);
    float getRadius() const { return m_Desc.radius; }
    bool setHeight(float height);
    float getHeight() const { return m_Desc.height; }
    float getSkinWidth() const { return m_Desc.skinWidth; }
    float getSlopeLimit() const { return m_Desc.slopeLimit; }
    int getInteraction() const { return m_Desc.interactionFlag; }
    // Off: other bodies and controllers pass through the capsule.
    void setCollision(bool enabled);
    bool getCollision() const { return m_Collision; }
    // Moves query the scene afresh, so there is no cache to empty.
    void reportSceneChanged() {}
    // The actor at the controller's position, reached in the next simulate.
    void UpdateActor();

    void* userData;

private:
    struct Touch
    {
        PhysicsKitShape* shape;
        PhysicsKitVec3 point;
        PhysicsKitVec3 normal;
    };
    bool Sweep(const PhysicsKitExtendedVec3& from, const PhysicsKitVec3& motion, uint32_t groups, float& travel,
               Touch& touch) const;
    // Moves position along motion until something is met; answers whether
    // it was, with the distance gone.
    bool SweepMove(PhysicsKitExtendedVec3& position, const PhysicsKitVec3& motion, uint32_t groups,
                   float& moved, Touch& touch);
    // Whether it met something low enough to step onto and too steep to
    // walk up.
    bool SlideSideways(PhysicsKitExtendedVec3& position, const PhysicsKitVec3& side, uint32_t groups,
                       double startFoot, uint32_t& flags);
    bool IsWalkable(const PhysicsKitVec3& normal) const;
    PhysicsKitVec3 SurfaceNormal(const Touch& touch) const;
    void Remember(const Touch& touch);
    void ReportTouches(const PhysicsKitVec3& direction, float length);
    void Refuse(const char* message) const;

    PhysicsKitControllerManager& m_Manager;
    PhysicsKitScene& m_Scene;
    PhysicsKitActor& m_Actor;
    PhysicsKitCapsuleControllerDesc m_Desc;
    PhysicsKitExtendedVec3 m_Position;
    bool m_Collision;
    std::vector<Touch> m_Touches; // this move's, each shape once
};

class PhysicsKitControllerManager
{
public:
    explicit PhysicsKitControllerManager(PhysicsKitAllocator& allocator);
    // Releases the controllers left.
    ~PhysicsKitControllerManager();
    PhysicsKitControllerManager(const PhysicsKitControllerManager&) = delete;
    PhysicsKitControllerManager& operator=(const PhysicsKitControllerManager&) = delete;

    // Null, refused, for a description that is not valid.
    PhysicsKitCapsuleController* createController(PhysicsKitScene* scene,
                                                  const PhysicsKitCapsuleControllerDesc& desc);
    // Releases its actor too.
    void releaseController(PhysicsKitCapsuleController& controller);
    int getNbControllers() const { return (int)m_Controllers.size(); }
    PhysicsKitCapsuleController* getController(int index) const { return m_Controllers[index]; }
    void purgeControllers();
    // Every controller's actor to its position.
    void updateControllers();
    // The controller whose capsule the actor is; null for other actors.
    PhysicsKitCapsuleController* FindController(const PhysicsKitActor& actor) const;
    PhysicsKitAllocator& GetAllocator() const { return m_Allocator; }

private:
    PhysicsKitAllocator& m_Allocator;
    std::vector<PhysicsKitCapsuleController*> m_Controllers;
};

// The C library's heap, unlabelled.
class PhysicsKitHeapAllocator : public PhysicsKitAllocator
{
public:
    void* malloc(size_t size) override { return std::malloc(size); }
    void* malloc(size_t size, int) override { return std::malloc(size); }
    void* mallocDEBUG(size_t size, const char*, int) override { return std::malloc(size); }
    void* mallocDEBUG(size_t size, const char*, int, const char*, int) override { return std::malloc(size); }
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override { std::free(memory); }
};

// The manager takes its memory, and its controllers', from allocator (null:
// the C heap).
PhysicsKitControllerManager* CreateControllerManager(PhysicsKitAllocator* allocator);
void ReleaseControllerManager(PhysicsKitControllerManager& manager);
