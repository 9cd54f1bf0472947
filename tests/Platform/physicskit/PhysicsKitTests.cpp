// The physics kit over Bullet: cooking into memory streams, kit meshes made
// from them and hit by rays, and streams or descriptions it refuses.
#include "Platform/physicskit/PhysicsKitCooking.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitStream.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/physicskit/Support/PhysicsKitRayCast.h"
#include "Platform/physicskit/Support/PhysicsKitTestSDK.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A 2 x 2 square at height 0.5, two triangles.
const float kSquare[4][3] = {{-1, 0.5f, -1}, {1, 0.5f, -1}, {-1, 0.5f, 1}, {1, 0.5f, 1}};
// Both triangles wind so that (b - a) x (c - a) points up the +y axis: for 0, 2, 1 that is (0, 0,
// 2) x (2, 0, 0) = (0, 4, 0). They share the diagonal from point 1 to point 2.
const uint16_t kSquareTriangles[6] = {0, 2, 1, 1, 2, 3};

// The description points at the constant arrays above instead of holding copies, so it can be
// returned by value. The strides stay those of three floats and three 16-bit indices whatever
// flags are passed: a caller that drops kMesh16BitIndices must also replace the triangles and
// their stride.
TriangleMeshDescription SquareDescription(uint32_t flags = kMesh16BitIndices)
{
    TriangleMeshDescription d;
    d.numVertices = 4;
    d.numTriangles = 2;
    d.pointStrideBytes = 12;
    d.triangleStrideBytes = 6;
    d.points = kSquare;
    d.triangles = kSquareTriangles;
    d.flags = flags;
    return d;
}

TEST(PhysicsKit, ACookedTriangleMeshIsHitWhereItsTrianglesAre)
{
    MemoryStream stream;
    ASSERT_TRUE(CookTriangleMesh(SquareDescription(), stream));
    PhysicsSDK& sdk = TestPhysicsSDK();
    // Counting from what the SDK already holds keeps the test independent of meshes made
    // elsewhere.
    const int meshes = sdk.GetTriangleMeshCount();
    PhysicsKitTriangleMesh* mesh = sdk.CreateTriangleMesh(stream);
    ASSERT_NE(nullptr, mesh);
    EXPECT_FALSE(mesh->IsConvex());
    EXPECT_EQ(meshes + 1, sdk.GetTriangleMeshCount());
    EXPECT_EQ(4u, mesh->GetPointCount());
    EXPECT_EQ(2u, mesh->GetTriangleCount());
    EXPECT_EQ(0, std::memcmp(kSquare, mesh->GetPoints(), sizeof(kSquare)));
    EXPECT_EQ(0, std::memcmp(kSquareTriangles, mesh->GetTriangles(), sizeof(kSquareTriangles)));
    EXPECT_EQ(stream.GetSize(), stream.GetReadPosition()) << "the whole cooked mesh was read";

    // x + z = 0.1 puts this ray just past the shared diagonal, in the second triangle. The next
    // ray passes beyond the edge at x = 1, and its miss needs isnan because NAN compares unequal
    // even to itself.
    EXPECT_FLOAT_EQ(0.5f, RayDown(mesh->GetShape(), 0.3f, -0.2f));
    EXPECT_TRUE(std::isnan(RayDown(mesh->GetShape(), 1.5f, 0.0f)));
    sdk.ReleaseTriangleMesh(*mesh);
    EXPECT_EQ(meshes, sdk.GetTriangleMeshCount());
}

TEST(PhysicsKit, FlippedNormalsReverseEveryWinding)
{
    MemoryStream stream;
    ASSERT_TRUE(CookTriangleMesh(SquareDescription(kMesh16BitIndices | kMeshFlipNormals), stream));
    PhysicsKitTriangleMesh* mesh = TestPhysicsSDK().CreateTriangleMesh(stream);
    ASSERT_NE(nullptr, mesh);
    // Flipping swaps the second and third index of a triangle and leaves the first in place: 0, 2,
    // 1 becomes 0, 1, 2 and 1, 2, 3 becomes 1, 3, 2.
    const uint16_t flipped[6] = {0, 1, 2, 1, 3, 2};
    EXPECT_EQ(0, std::memcmp(flipped, mesh->GetTriangles(), sizeof(flipped)));
    TestPhysicsSDK().ReleaseTriangleMesh(*mesh);

    // 32-bit indices cook to the same 16-bit form.
    const uint32_t wide[6] = {0, 2, 1, 1, 2, 3};
    // Flags of 0 mean 32-bit indices and no flipping, so the result is compared with the unflipped
    // square. The stride has to rise to 12 along with the flag, or cooking refuses the
    // description.
    TriangleMeshDescription d = SquareDescription(0);
    d.triangles = wide;
    d.triangleStrideBytes = 12;
    MemoryStream wideStream;
    ASSERT_TRUE(CookTriangleMesh(d, wideStream));
    mesh = TestPhysicsSDK().CreateTriangleMesh(wideStream);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(0, std::memcmp(kSquareTriangles, mesh->GetTriangles(), sizeof(kSquareTriangles)));
    TestPhysicsSDK().ReleaseTriangleMesh(*mesh);
}

TEST(PhysicsKit, ConvexCookingKeepsTheHullsPoints)
{
    // A cube's corners and its centre, given with a stride of 16.
    std::vector<float> points;
    // The bits of i pick the side on x, y and z, so i = 5 gives (1, -0.5, 1). The fourth float is
    // padding that the stride must skip: if it were read as a coordinate, 99 would push the hull
    // far outside the cube.
    for (int i = 0; i < 8; ++i)
    {
        const float corner[4] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.5f : -0.5f, i & 4 ? 1.0f : -1.0f, 99.0f};
        points.insert(points.end(), corner, corner + 4);
    }
    // This point lies inside the cube, so the hull drops it and 9 points become 8.
    const float centre[4] = {0, 0.5f, 0, 99};
    points.insert(points.end(), centre, centre + 4);
    ConvexMeshDescription d;
    d.numVertices = 9;
    d.pointStrideBytes = 16;
    // Taken after the last insert, since a growing vector moves its storage and would leave this
    // pointer dangling.
    d.points = points.data();
    d.flags = kConvexComputeConvex;
    MemoryStream stream;
    ASSERT_TRUE(CookConvexMesh(d, stream));
    PhysicsKitConvexMesh* mesh = TestPhysicsSDK().CreateConvexMesh(stream);
    ASSERT_NE(nullptr, mesh);
    EXPECT_TRUE(mesh->IsConvex());
    EXPECT_EQ(8u, mesh->GetPointCount());
    // Bullet keeps a collision margin around convex shapes.
    EXPECT_NEAR(1.5f, RayDown(mesh->GetShape(), 0.2f, 0.3f), mesh->GetShape()->getMargin() + 0.005f);
    TestPhysicsSDK().ReleaseConvexMesh(*mesh);

    // Without the hull flag every point is kept.
    d.flags = 0;
    MemoryStream all;
    ASSERT_TRUE(CookConvexMesh(d, all));
    mesh = TestPhysicsSDK().CreateConvexMesh(all);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(9u, mesh->GetPointCount());
    TestPhysicsSDK().ReleaseConvexMesh(*mesh);
}

TEST(PhysicsKit, InvalidDescriptionsCookNothing)
{
    // Four points allow indices 0 to 3, so the final 4 is the first value out of range.
    const uint16_t pastThePoints[6] = {0, 2, 1, 1, 2, 4};
    struct Case
    {
        const char* name;
        void (*change)(TriangleMeshDescription&);
    } cases[] = {
        {"no points", [](TriangleMeshDescription& d) { d.numVertices = 0; }},
        {"no triangles", [](TriangleMeshDescription& d) { d.numTriangles = 0; }},
        {"null points", [](TriangleMeshDescription& d) { d.points = nullptr; }},
        {"point stride below 12", [](TriangleMeshDescription& d) { d.pointStrideBytes = 8; }},
        {"16-bit triangle stride below 6", [](TriangleMeshDescription& d) { d.triangleStrideBytes = 4; }},
        {"32-bit triangle stride below 12", [](TriangleMeshDescription& d) { d.flags = 0; }},
        {"more points than 16-bit indices reach", [](TriangleMeshDescription& d) { d.numVertices = 70000; }},
    };
    // A case breaks one thing in a fresh valid description, so a refusal can be put down to that
    // change. With 70000 points the array still holds only four, so the refusal must come before
    // the points are read. The size check shows that nothing was written ahead of the refusal.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TriangleMeshDescription d = SquareDescription();
        c.change(d);
        MemoryStream stream;
        EXPECT_FALSE(CookTriangleMesh(d, stream));
        EXPECT_EQ(0u, stream.GetSize());
    }
    TriangleMeshDescription d = SquareDescription();
    d.triangles = pastThePoints;
    MemoryStream stream;
    EXPECT_FALSE(CookTriangleMesh(d, stream));
    EXPECT_EQ(0u, stream.GetSize());

    ConvexMeshDescription empty;
    // The stream is still empty after the refused triangle mesh, so it can serve again here.
    EXPECT_FALSE(CookConvexMesh(empty, stream));
    EXPECT_EQ(0u, stream.GetSize());
}

TEST(PhysicsKit, StreamsThatHoldNoCookedMeshMakeNone)
{
    MemoryStream cooked;
    ASSERT_TRUE(CookTriangleMesh(SquareDescription(), cooked));
    const std::vector<uint8_t> bytes(cooked.GetData(), cooked.GetData() + cooked.GetSize());
    PhysicsSDK& sdk = TestPhysicsSDK();
    const int meshes = sdk.GetTriangleMeshCount();

    // Every cut of the stream.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        MemoryStream cut;
        cut.Write(bytes.data(), size);
        // The loop stops one byte short of the full size, so even a stream lacking just its last
        // byte has to be refused.
        EXPECT_EQ(nullptr, sdk.CreateTriangleMesh(cut)) << size << " bytes";
    }
    // A triangle naming a point the mesh lacks, and the other kind's form.
    std::vector<uint8_t> pastThePoints = bytes;
    // The last two bytes are the final index of the last triangle, low byte first, so this turns
    // its 3 into a 4 while the mesh has points 0 to 3. The length stays right, and only a check of
    // the index values can catch it.
    pastThePoints[pastThePoints.size() - 2] = 4;
    MemoryStream bad;
    bad.Write(pastThePoints.data(), pastThePoints.size());
    EXPECT_EQ(nullptr, sdk.CreateTriangleMesh(bad));
    MemoryStream wrongKind;
    wrongKind.Write(bytes.data(), bytes.size());
    EXPECT_EQ(nullptr, sdk.CreateConvexMesh(wrongKind));
    // A refused creation must not leave a mesh behind in the count.
    EXPECT_EQ(meshes, sdk.GetTriangleMeshCount());
}

TEST(PhysicsKit, MemoryStreamsReadWhatWasWrittenInOrder)
{
    MemoryStream stream;
    const uint32_t values[2] = {7, 9};
    stream.Write(&values[0], 4);
    stream.Write(&values[1], 4);
    uint32_t read = 0;
    EXPECT_TRUE(stream.Read(&read, 4));
    EXPECT_EQ(7u, read);
    // Four bytes are left and eight are asked for. The read takes none of them and the position
    // stays put, which is why the next read still finds the 9.
    EXPECT_FALSE(stream.Read(&read, 8));
    EXPECT_EQ(7u, read) << "a read past the end leaves the destination alone";
    EXPECT_TRUE(stream.Read(&read, 4));
    EXPECT_EQ(9u, read);
    // Only the read position goes back to the start; the written bytes stay.
    stream.Rewind();
    EXPECT_TRUE(stream.Read(&read, 4));
    EXPECT_EQ(7u, read);
}

TEST(PhysicsKit, MemoryStreamsGrowByTheirRule)
{
    struct Case
    {
        uint32_t initial;
        std::vector<size_t> stores;
        size_t capacity;
    };
    // The capacities follow one rule: when the size after a store would reach the capacity, the
    // capacity grows by 4096, or by twice the store if that is above 4096. So 4000 bytes make
    // 4096, and 96 more reach it and make 8192; 100 bytes into 100 make 100 + 4096 = 4196.
    const Case cases[] = {
        {0, {10}, 4096},         // an empty stream and a small store
        {0, {5000}, 10000},      // a store above 4096 grows by twice its size
        {0, {4000, 96}, 8192},   // reaching the capacity exactly grows too
        {100, {50}, 100},        // room left: no growth
        {100, {100}, 4196},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.capacity);
        MemoryStream stream(nullptr, c.initial);
        EXPECT_TRUE(stream.OwnsBuffer());
        size_t written = 0;
        for (size_t n : c.stores)
        {
            // The fill is the store's size cut to a byte, 160 for 4000 and 96 for 96, so the last
            // byte tells whether the final store landed behind the earlier one after growing.
            const std::vector<uint8_t> bytes(n, uint8_t(n));
            stream.Write(bytes.data(), n);
            written += n;
        }
        EXPECT_EQ(c.capacity, stream.GetCapacity());
        EXPECT_EQ(written, stream.GetSize());
        EXPECT_EQ(uint8_t(c.stores.back()), stream.GetData()[written - 1]);
    }
}

TEST(PhysicsKit, MemoryStreamReadsStopAtWhatTheStreamHolds)
{
    // Owned: the capacity is 4096, but only the 6 written bytes can be read.
    MemoryStream owned;
    owned.StoreWord(0x1234);
    owned.StoreDword(0xCAFEF00D);
    EXPECT_EQ(0x1234u, owned.ReadWord());
    EXPECT_EQ(0xCAFEF00Du, owned.ReadDword());
    // The 0 looks just like a stored zero, so a caller that must tell them apart needs Read and
    // its bool result.
    EXPECT_EQ(0u, owned.ReadByte()) << "a failed typed read answers 0";
    EXPECT_EQ(0.0f, owned.ReadFloat());
    EXPECT_EQ(0.0, owned.ReadDouble());
    uint8_t untouched = 0xAB;
    EXPECT_FALSE(owned.Read(&untouched, 1));
    EXPECT_EQ(0xAB, untouched);
    // The failed reads did not advance the position past the 2 + 4 bytes stored.
    EXPECT_EQ(6u, owned.GetReadPosition());

    // Borrowed: reads the caller's buffer up to its size, and does not own it.
    uint8_t buffer[12] = {1, 0, 0, 0, 0, 0, 0x80, 0x3F, 9, 9, 9, 9};
    // The 8 makes two values readable without any store: the bytes 1, 0, 0, 0 are the dword 1 and
    // 0, 0, 0x80, 0x3F the float 1.0, low byte first. The 9s behind them show up if a read or a
    // store runs too far.
    MemoryStream borrowed(buffer, 8);
    EXPECT_FALSE(borrowed.OwnsBuffer());
    EXPECT_EQ(1u, borrowed.ReadDword());
    EXPECT_EQ(1.0f, borrowed.ReadFloat());
    EXPECT_EQ(0u, borrowed.ReadByte()) << "byte 9 lies past the construction size";
    EXPECT_EQ(8u, borrowed.GetReadPosition());

    // A store that outgrows the borrowed buffer moves into an owned one,
    // keeping what was written.
    MemoryStream growing(buffer, 4);
    // Storing starts at the front of the buffer, and 4 bytes reach the capacity of 4 exactly, so
    // it grows to 4 + 4096.
    growing.StoreDword(5);
    EXPECT_TRUE(growing.OwnsBuffer());
    EXPECT_EQ(4100u, growing.GetCapacity());
    EXPECT_EQ(5u, growing.ReadDword());
    EXPECT_EQ(9, buffer[8]);
    // Stores append at the end while reads go on from their own position, here both at byte 4.
    growing.StoreDouble(2.5);
    EXPECT_EQ(2.5, growing.ReadDouble());
}
} // namespace
