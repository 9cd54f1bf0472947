#pragma once
// The kit's descriptions: filled by the caller (each starts from the kit's
// defaults), checked with IsValid, and handed to the SDK, a scene or an actor
// to make the object. Plain data; any thread.

#include "Platform/physicskit/PhysicsKitHeightField.h"
#include "Platform/physicskit/PhysicsKitTypes.h"

#include <cstdint>
#include <vector>

class PhysicsKitCCDSkeleton;
class PhysicsKitConvexMesh;
class PhysicsKitTriangleMesh;

struct PhysicsKitSceneDesc
{
    PhysicsKitVec3 gravity;  // (0, 0, 0)
    float maxTimestep;       // 1/60 s [Limit: > 0]
    int maxIterations;       // 8 [Limit: 1..8]
    int timeStepMethod;      // 0 fixed, 1 variable
    uint32_t flags;          // stored only
    PhysicsKitSceneDesc();
    bool IsValid() const;
};

struct PhysicsKitMaterialDesc
{
    float dynamicFriction;   // 0.5
    float staticFriction;    // 0.5; below dynamicFriction counts as it
    float restitution;       // 0 [Limit: 0..1]
    float dynamicFrictionV;  // 0: the pair along dirOfAnisotropy, with kMaterialAnisotropic
    float staticFrictionV;   // 0
    PhysicsKitVec3 dirOfAnisotropy; // (1, 0, 0) in the shape's frame [Limit: unit]
    uint32_t flags;          // PhysicsKitMaterialFlags
    int frictionCombineMode; // PhysicsKitCombineMode
    int restitutionCombineMode;
    PhysicsKitMaterialDesc();
    bool IsValid() const;
};

// One shape; the type picks which size fields count.
struct PhysicsKitShapeDesc
{
    PhysicsKitShapeType type;
    PhysicsKitPose localPose;   // identity
    uint32_t shapeFlags;        // kShapeDefaultFlags
    int group;                  // 0 [Limit: 0..31]
    int materialIndex;          // 0 [Limit: != 0xFFFF]
    PhysicsKitCCDSkeleton* ccdSkeleton; // null; set: swept-sphere CCD for the body
    float density;              // 1 [Limit: > 0]
    float mass;                 // -1: from density
    float skinWidth;            // -1: the kit's [Limit: -1 or >= 0]
    void* userData;
    PhysicsKitVec3 dimensions;  // box: half extents, (0, 0, 0) [Limit: >= 0]
    float radius;               // sphere and capsule: 1 [Limit: > 0]
    float height;               // capsule: between cap centres, 1 [Limit: > 0]
    PhysicsKitConvexMesh* convexMesh;     // convex: null [Limit: set]
    PhysicsKitTriangleMesh* triangleMesh; // mesh: null [Limit: set]
    uint32_t meshFlags;                   // convex and mesh: PhysicsKitMeshShapeFlags, 0
    int meshPagingMode;                   // mesh: 0, stored only
    PhysicsKitHeightFieldShapeSettings heightField; // height field: its grid and scales

    explicit PhysicsKitShapeDesc(PhysicsKitShapeType shapeType);
    virtual ~PhysicsKitShapeDesc() = default;
    PhysicsKitShapeDesc(const PhysicsKitShapeDesc&) = default;
    PhysicsKitShapeDesc& operator=(const PhysicsKitShapeDesc&) = default;
    // A wheel is valid only as a PhysicsKitWheelShapeDesc.
    virtual bool IsValid() const;
    // Pose, group, material, skin width and density.
    bool HasValidCommonFields() const;
};

struct PhysicsKitBodyDesc
{
    PhysicsKitPose massLocalPose;      // identity
    PhysicsKitVec3 massSpaceInertia;   // (0, 0, 0): from the shapes
    float mass;                        // 0: from the shapes
    PhysicsKitVec3 linearVelocity;
    PhysicsKitVec3 angularVelocity;
    float wakeUpCounter;               // 0.4 s
    float linearDamping;               // 0 [Limit: >= 0]
    float angularDamping;              // 0.05 [Limit: >= 0]
    float maxAngularVelocity;          // -1: the SDK's [Units: rad/s]
    float sleepLinearVelocity;         // -1: the SDK's [Units: m/s]
    float sleepAngularVelocity;        // -1: the SDK's [Units: rad/s]
    int solverIterationCount;          // 4 [Limit: 1..255]
    uint32_t flags;                    // PhysicsKitBodyFlags
    PhysicsKitBodyDesc();
    bool IsValid() const;
};

struct PhysicsKitActorDesc
{
    std::vector<const PhysicsKitShapeDesc*> shapes; // copied at creation
    const PhysicsKitBodyDesc* body;                 // null: a static actor
    float density;                                  // 0: the body's mass
    PhysicsKitPose globalPose;
    int group;                                      // actor group 0..31
    uint32_t flags;                                 // PhysicsKitActorFlags
    void* userData;
    PhysicsKitActorDesc();
    bool IsValid() const;
};

// True when every component is finite.
bool IsFinitePose(const PhysicsKitPose& pose);
