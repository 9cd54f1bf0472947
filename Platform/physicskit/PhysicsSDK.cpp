/*
 * Routes Bullet's memory through the kit's allocator, and makes, counts and frees scenes, meshes
 * and skeletons for the one SDK object. A static object installs the memory hooks at load;
 * CreatePhysicsSDK then points them at the caller's allocator, and ReleasePhysicsSDK points them
 * back at the C heap. A cooked mesh is read strictly in stream order: header, remaining counts,
 * points, then triangles, while a convex mesh ends with its points. The counters rise once the
 * checks have passed and fall in the matching release call, so an object has to go back through
 * the SDK rather than be deleted directly.
 */
#include "Platform/physicskit/PhysicsSDK.h"

#include "Platform/physicskit/PhysicsKitClothDescriptions.h"
#include "Platform/physicskit/PhysicsKitClothMesh.h"
#include "Platform/physicskit/PhysicsKitCookedForm.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitStream.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btQuickprof.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
PhysicsSDK* g_SDK = nullptr;
PhysicsKitAllocator* g_Allocator = nullptr;

// Every Bullet block carries, in a 16-byte header, the allocator that made
// it, so a block freed after the SDK (or its allocator) changed still goes
// back where it came from.
const size_t kHeader = 16;

void* AllocateBlock(size_t size, int alignment)
{
    // The header is 16 bytes long, so the memory after it can be promised no more than 16-byte
    // alignment; a stricter request gets null. The caller's allocator must itself return 16-byte
    // aligned blocks.
    if (alignment > 16)
        return nullptr;
    PhysicsKitAllocator* allocator = g_Allocator;
    // aligned_alloc wants a size that is a multiple of the alignment: a request of 20 bytes
    // becomes 36 with the header and is rounded up to 48.
    void* block = allocator != nullptr ? allocator->malloc(size + kHeader) : std::aligned_alloc(16, (size + kHeader + 15) & ~size_t(15));
    if (block == nullptr)
        return nullptr;
    // A null allocator is written too: it tells FreeBlock that the block came from the C heap.
    std::memcpy(block, &allocator, sizeof(allocator));
    return static_cast<char*>(block) + kHeader;
}

void* AllocateAligned(size_t size, int alignment)
{
    return AllocateBlock(size, alignment);
}

void* AllocateUnaligned(size_t size)
{
    return AllocateBlock(size, 16);
}

void FreeBlock(void* memory)
{
    if (memory == nullptr)
        return;
    // Steps back over the header, so only pointers returned by AllocateBlock may come here. The
    // allocator is read from the block and not from g_Allocator, which may have changed since.
    char* block = static_cast<char*>(memory) - kHeader;
    PhysicsKitAllocator* allocator;
    std::memcpy(&allocator, block, sizeof(allocator));
    if (allocator != nullptr)
        allocator->free(block);
    else
        std::free(block);
}

// Bullet's profile zones, when the library is built with its profiler, keep
// one sample tree per thread, indexed by a counter every new thread bumps
// without a lock; scenes stepped on workers would share them. These do
// nothing, as Debian's own zones do.
void EnterNoProfileZone(const char*) {}
void LeaveNoProfileZone() {}

// Installed before anything of Bullet can allocate or step, and never
// changed.
struct BulletAllocationHook
{
    BulletAllocationHook()
    {
        // Both allocation paths write the same header, which is why one free function can serve
        // the two pairs. Hooking only one side of a pair would make FreeBlock read a header that
        // was never written.
        btAlignedAllocSetCustom(&AllocateUnaligned, &FreeBlock);
        btAlignedAllocSetCustomAligned(&AllocateAligned, &FreeBlock);
        btSetCustomEnterProfileZoneFunc(&EnterNoProfileZone);
        btSetCustomLeaveProfileZoneFunc(&LeaveNoProfileZone);
        // Sleep comes after 0.4 s below the thresholds (the kit's wake
        // counter).
        gDeactivationTime = 0.4f;
    }
};
const BulletAllocationHook g_AllocationHook;

// Magic, version and a point count of 1 to maxPoints.
bool ReadHeader(PhysicsKitStream& stream, const char magic[4], uint32_t maxPoints, uint32_t* pointCount)
{
    // Each read advances the stream, so a refusal leaves it partly consumed. The count is bounded
    // here because ReadPoints allocates for it before reading any point.
    char readMagic[4];
    uint32_t version = 0;
    if (!stream.Read(readMagic, 4) || std::memcmp(readMagic, magic, 4) != 0)
        return false;
    if (!stream.Read(&version, sizeof(version)) || version != PhysicsKitCookedForm::kVersion)
        return false;
    return stream.Read(pointCount, sizeof(*pointCount)) && *pointCount > 0 && *pointCount <= maxPoints;
}

bool ReadPoints(PhysicsKitStream& stream, uint32_t count, std::vector<float>& points)
{
    // Widened before multiplying, so the product is not cut to 32 bits.
    points.resize((size_t)count * 3);
    return stream.Read(points.data(), points.size() * sizeof(float));
}

// Triangle by triangle, so a count the stream cannot hold fails on its first
// missing triangle rather than allocating for the count.
bool ReadTriangles(PhysicsKitStream& stream, uint32_t count, uint32_t pointCount, std::vector<uint16_t>& indices)
{
    for (uint32_t t = 0; t < count; ++t)
    {
        uint16_t triangle[3];
        if (!stream.Read(triangle, sizeof(triangle)))
            return false;
        for (uint16_t index : triangle)
        {
            // With 4 points the indices 0 to 3 pass and 4 fails. The finished mesh can then look
            // up its points without checking again.
            if (index >= pointCount)
                return false;
            indices.push_back(index);
        }
    }
    return true;
}
} // namespace

PhysicsSDK::PhysicsSDK(PhysicsKitAllocator* allocator, PhysicsKitOutputStream* output)
    : m_Allocator(allocator), m_Output(output), m_SceneCount(0), m_TriangleMeshCount(0), m_ConvexMeshCount(0), m_CCDSkeletonCount(0), m_ClothMeshCount(0)
{
    // Every slot starts at zero, so a parameter without a default below reads back 0 rather than
    // garbage.
    for (float& parameter : m_Parameters)
        parameter = 0.0f;
    m_Parameters[kParamMinPenetration] = 0.025f;
    // Sleep thresholds are held squared: 0.15 becomes 0.0225 and 0.14 becomes 0.0196. A caller who
    // sets them has to pass squares as well.
    m_Parameters[kParamSleepLinearVelocitySq] = 0.15f * 0.15f;
    m_Parameters[kParamSleepAngularVelocitySq] = 0.14f * 0.14f;
    m_Parameters[kParamBounceThreshold] = -2.0f;
    m_Parameters[kParamMaxAngularVelocity] = 7.0f;
    m_Parameters[kParamCCDEpsilon] = 0.01f;
    m_Parameters[kParamImprovedSpringSolver] = 1.0f;
}

PhysicsSDK::~PhysicsSDK() {}

void PhysicsSDK::ReportError(int code, const char* message) const
{
    if (m_Output != nullptr)
        m_Output->reportError(code, message, __FILE__, __LINE__);
}

bool PhysicsSDK::setParameter(int index, float value)
{
    // Only the index is checked; the value is stored as it comes.
    if (index < 0 || index >= kSDKParameterCount)
    {
        ReportError(kKitErrorInvalidParameter, "setParameter: index out of range");
        return false;
    }
    m_Parameters[index] = value;
    return true;
}

float PhysicsSDK::getParameter(int index) const
{
    // Unlike setParameter this logs nothing, and the 0 returned cannot be told from a stored 0.
    if (index < 0 || index >= kSDKParameterCount)
        return 0.0f;
    return m_Parameters[index];
}

PhysicsKitScene* PhysicsSDK::createScene(const PhysicsKitSceneDesc& desc)
{
    if (!desc.IsValid())
    {
        ReportError(kKitErrorInvalidParameter, "createScene: the scene description is not valid");
        return nullptr;
    }
    ++m_SceneCount;
    return new PhysicsKitScene(*this, desc);
}

void PhysicsSDK::releaseScene(PhysicsKitScene& scene)
{
    // The scene must come from this SDK's createScene and not have been released yet: nothing here
    // checks it, and the reference is dead afterwards.
    --m_SceneCount;
    delete &scene;
}

PhysicsKitTriangleMesh* PhysicsSDK::CreateTriangleMesh(PhysicsKitStream& stream)
{
    // Every refusal below returns null without logging, so telling the user is left to the caller.
    uint32_t pointCount = 0, triangleCount = 0;
    if (!ReadHeader(stream, PhysicsKitCookedForm::kTriangleMagic, PhysicsKitCookedForm::kMaxPoints, &pointCount))
        return nullptr;
    if (!stream.Read(&triangleCount, sizeof(triangleCount)) || triangleCount == 0)
        return nullptr;
    std::vector<float> points;
    if (!ReadPoints(stream, pointCount, points))
        return nullptr;
    std::vector<uint16_t> indices;
    if (!ReadTriangles(stream, triangleCount, pointCount, indices))
        return nullptr;
    // Counted only after the last read, so a broken stream needs no undo. The vectors are moved
    // into the mesh, which spares a copy.
    ++m_TriangleMeshCount;
    return new PhysicsKitTriangleMesh(std::move(points), std::move(indices));
}

void PhysicsSDK::ReleaseTriangleMesh(PhysicsKitTriangleMesh& mesh)
{
    --m_TriangleMeshCount;
    delete &mesh;
}

PhysicsKitConvexMesh* PhysicsSDK::CreateConvexMesh(PhysicsKitStream& stream)
{
    uint32_t pointCount = 0;
    if (!ReadHeader(stream, PhysicsKitCookedForm::kConvexMagic, PhysicsKitCookedForm::kMaxPoints, &pointCount))
        return nullptr;
    std::vector<float> points;
    if (!ReadPoints(stream, pointCount, points))
        return nullptr;
    ++m_ConvexMeshCount;
    return new PhysicsKitConvexMesh(std::move(points));
}

void PhysicsSDK::ReleaseConvexMesh(PhysicsKitConvexMesh& mesh)
{
    --m_ConvexMeshCount;
    delete &mesh;
}

PhysicsKitClothMesh* PhysicsSDK::createClothMesh(PhysicsKitStream& stream)
{
    uint32_t pointCount = 0, triangleCount = 0, flags = 0;
    // The || operators run left to right, which keeps the reads in the order of the cooked form:
    // header, triangle count, flags. Reordering the operands would swap the fields.
    if (!ReadHeader(stream, PhysicsKitCookedForm::kClothMagic, PhysicsKitCookedForm::kMaxClothPoints, &pointCount) ||
        !stream.Read(&triangleCount, sizeof(triangleCount)) || !stream.Read(&flags, sizeof(flags)) ||
        triangleCount == 0)
        return nullptr;
    const bool tearable = (flags & kClothMeshTearable) != 0;
    // Tearable cloth has a point limit of its own, which can be tested only once the flags are
    // known and is tested before memory is taken for the points.
    if (tearable && pointCount > PhysicsKitCookedForm::kMaxTearableClothPoints)
        return nullptr;
    std::vector<float> points;
    if (!ReadPoints(stream, pointCount, points))
        return nullptr;
    std::vector<uint16_t> indices;
    if (!ReadTriangles(stream, triangleCount, pointCount, indices))
        return nullptr;
    ++m_ClothMeshCount;
    return new PhysicsKitClothMesh(std::move(points), std::move(indices), tearable);
}

bool PhysicsSDK::releaseClothMesh(PhysicsKitClothMesh& mesh)
{
    // A mesh in use stays alive and counted; the caller can try again once its cloths are gone.
    if (mesh.getReferenceCount() > 0)
    {
        ReportError(kKitErrorInvalidOperation, "releaseClothMesh: cloths still use the mesh");
        return false;
    }
    --m_ClothMeshCount;
    delete &mesh;
    return true;
}

PhysicsKitCCDSkeleton* PhysicsSDK::createCCDSkeleton(const float* points, uint32_t pointCount,
                                                     const uint32_t* triangles, uint32_t triangleCount)
{
    if (pointCount == 0 || triangleCount == 0)
    {
        ReportError(kKitErrorInvalidParameter, "createCCDSkeleton: the mesh is empty");
        return nullptr;
    }
    // All indices are checked before anything is copied, so a single bad one refuses the whole
    // mesh.
    for (uint32_t i = 0; i < triangleCount * 3; ++i)
        if (triangles[i] >= pointCount)
        {
            ReportError(kKitErrorInvalidParameter, "createCCDSkeleton: a triangle index is past the points");
            return nullptr;
        }
    ++m_CCDSkeletonCount;
    // The arrays are copied, so the caller may free its own as soon as this returns.
    return new PhysicsKitCCDSkeleton(std::vector<float>(points, points + pointCount * 3),
                                     std::vector<uint32_t>(triangles, triangles + triangleCount * 3));
}

void PhysicsSDK::releaseCCDSkeleton(PhysicsKitCCDSkeleton& skeleton)
{
    --m_CCDSkeletonCount;
    delete &skeleton;
}

PhysicsSDK* CreatePhysicsSDK(uint32_t version, PhysicsKitAllocator* allocator, PhysicsKitOutputStream* output)
{
    if (version != kPhysicsKitVersion || g_SDK != nullptr)
        return nullptr;
    // Set before the SDK is built, so Bullet blocks made from here on carry the caller's
    // allocator.
    g_Allocator = allocator;
    g_SDK = new PhysicsSDK(allocator, output);
    return g_SDK;
}

void ReleasePhysicsSDK(PhysicsSDK& sdk)
{
    if (&sdk == g_SDK)
        g_SDK = nullptr;
    delete &sdk;
    // Bullet blocks still in use keep the old allocator in their headers, so it has to live until
    // the last of them is freed.
    g_Allocator = nullptr;
}

PhysicsSDK* GetPhysicsSDK()
{
    return g_SDK;
}
