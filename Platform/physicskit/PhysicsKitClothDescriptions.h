#pragma once
// The kit cloth's descriptions: the cloth-mesh cooker's input, the receive
// buffers the kit writes a cloth's results into, and the cloth description
// a scene makes a cloth from. Plain data; any thread.

#include "Platform/physicskit/PhysicsKitTypes.h"

#include <cstdint>

class PhysicsKitClothMesh;

// Cloth flags.
enum PhysicsKitClothFlags
{
    kClothPressure = 0x1,         // keeps the enclosed volume (closed meshes)
    kClothStatic = 0x2,           // not simulated
    kClothDisableCollision = 0x4, // takes part in no pair with rigid shapes
    kClothSelfCollision = 0x8,    // continuous, particles against triangles
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoWay = 0x200, // contacts push the rigid bodies back
    kClothTearable = 0x1000,
    kClothDefaultFlags = kClothGravity,
};

// Cloth-mesh description flags.
enum PhysicsKitClothMeshFlags
{
    kClothMesh16BitIndices = 0x2,
    kClothMeshTearable = 0x100, // room for vertex splits: at most 32,768 points
};

// Receive-buffer flags.
enum PhysicsKitMeshDataFlags
{
    kMeshData16BitIndices = 0x4,
};

// The new-result mark's bits, raised in *dirtyBufferFlagsPtr after every
// step that wrote results; the reader clears them.
enum PhysicsKitMeshDataDirty
{
    kMeshDataDirtyPositions = 0x1,
    kMeshDataDirtyNormals = 0x2,
    kMeshDataDirtyIndices = 0x4,
    kMeshDataDirtyParentIndices = 0x8,
};

struct PhysicsKitClothMeshDesc
{
    uint32_t numVertices;
    uint32_t numTriangles;
    uint32_t pointStrideBytes;    // [Limit: >= 12]
    uint32_t triangleStrideBytes; // [Limit: >= 6 with 16-bit indices, else >= 12]
    const void* points;
    const void* triangles;
    uint32_t flags;               // PhysicsKitClothMeshFlags

    PhysicsKitClothMeshDesc();
    bool IsValid() const;
};

// Where the kit writes a cloth's results after each step: up to the
// capacities, with the counts written. Null begins are skipped. The caller's
// arrays must outlive the cloth.
struct PhysicsKitMeshData
{
    void* verticesPosBegin;
    void* verticesNormalBegin;
    uint32_t verticesPosByteStride;
    uint32_t verticesNormalByteStride;
    uint32_t maxVertices;
    uint32_t* numVerticesPtr;
    void* indicesBegin;
    uint32_t indicesByteStride;
    uint32_t maxIndices;
    uint32_t* numIndicesPtr;
    // For each vertex, the vertex it was split from (itself when not torn).
    void* parentIndicesBegin;
    uint32_t parentIndicesByteStride;
    uint32_t maxParentIndices;
    uint32_t* numParentIndicesPtr;
    uint32_t* dirtyBufferFlagsPtr; // PhysicsKitMeshDataDirty
    uint32_t flags;                // PhysicsKitMeshDataFlags

    PhysicsKitMeshData();
};

struct PhysicsKitClothDesc
{
    PhysicsKitClothMesh* clothMesh;
    PhysicsKitPose globalPose;
    float thickness;                     // 0.01 [Limit: > 0] [Units: m]
    float selfCollisionThickness;        // 0.2 [Limit: > 0] [Units: m]; acts up to the mean rest link
    float density;                       // 1 [Limit: > 0] [Units: kg/m^2]
    float bendingStiffness;              // 1 [Limit: 0..1]
    float stretchingStiffness;           // 1 [Limit: (0, 1]]
    float dampingCoefficient;            // 0.5 [Limit: 0..1]
    float friction;                      // 0.5 [Limit: 0..1]
    float pressure;                      // 1 [Limit: >= 0]
    float tearFactor;                    // 1.5 [Limit: > 1]
    float collisionResponseCoefficient;  // 0.2 [Limit: >= 0]
    float attachmentResponseCoefficient; // 0.2 [Limit: 0..1]
    float attachmentTearFactor;          // 1.5 [Limit: > 1]
    int solverIterations;                // 5 [Limit: >= 1]
    PhysicsKitVec3 externalAcceleration; // (0, 0, 0) [Units: m/s^2]
    float wakeUpCounter;                 // 0.4 [Units: s]
    float sleepLinearVelocity;           // -1: the SDK's sleep threshold [Units: m/s]
    PhysicsKitMeshData meshData;
    int collisionGroup;                  // 0 [Limit: 0..31]
    uint32_t flags;                      // kClothDefaultFlags
    void* userData;

    PhysicsKitClothDesc();
    bool IsValid() const;
};
