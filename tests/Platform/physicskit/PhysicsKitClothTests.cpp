// Kit cloths stepped with real Bullet: the cloth-mesh cooker's welding and
// limits, a pinned sheet hanging, the receive buffers and their counts,
// tearing by vertex split within the room, one-way and two-way contacts,
// attachments that tear, the skinned constraints, and sleep.
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitClothMesh.h"
#include "Platform/physicskit/PhysicsKitCooking.h"
#include "Platform/physicskit/PhysicsKitHeightField.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitStream.h"
#include "Platform/physicskit/Support/PhysicsKitTestScene.h"

#include <BulletSoftBody/btSoftBody.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A flat n x n grid of quads, size metres on a side, level at height y,
// corner at (x0, y, z0); two triangles a quad, wound to face up.
struct Grid
{
    // Steps cloths in a real physics scene and compares what the kit writes back with numbers
    // worked out by hand. Grid makes the vertices and triangles, MeshDesc describes them to the
    // cooker, and the fixture's Cook and MakeCloth turn them into a cloth that writes into the
    // arrays of a Receiver. After Step a test reads positions, counts and dirty flags from the
    // Receiver and the rest from the cloth. Cloths must go before the actors they hang from and
    // the meshes they are made of, so loops release them at the end of each case and TearDown
    // clears what is left.
    Grid(int n, float size, float y, float x0 = 0.0f, float z0 = 0.0f) : quads(n)
    {
        // Vertices run along x within a row, and the rows along z, so vertex (i, j) is j * (n + 1)
        // + i. The tests rely on it: 0 to n are the row at z0, and for n 4 vertex 12 is the centre
        // and 24 the far corner.
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
            {
                points.push_back(x0 + size * (float)i / (float)n);
                points.push_back(y);
                points.push_back(z0 + size * (float)j / (float)n);
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                // For n 10 the first quad has a 0, b 1, c 11, d 12, giving triangles 0, 11, 1 and
                // 1, 11, 12. Going from a along z and then along x makes the normal point to +y.
                const uint16_t a = (uint16_t)(j * (n + 1) + i), b = (uint16_t)(a + 1), c = (uint16_t)(a + n + 1),
                               d = (uint16_t)(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    uint32_t VertexCount() const { return (uint32_t)(points.size() / 3); }
    int quads;
    std::vector<float> points;
    std::vector<uint16_t> indices;
};

// The description only points into the two vectors, so they must stay alive and unchanged until it
// has been cooked. The strides are three floats and three 16-bit indices.
PhysicsKitClothMeshDesc MeshDesc(const std::vector<float>& points, const std::vector<uint16_t>& indices,
                                 bool tearable)
{
    PhysicsKitClothMeshDesc desc;
    desc.numVertices = (uint32_t)(points.size() / 3);
    desc.numTriangles = (uint32_t)(indices.size() / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = points.data();
    desc.triangles = indices.data();
    desc.flags = kClothMesh16BitIndices | (tearable ? kClothMeshTearable : 0);
    return desc;
}

// The engine's side of a cloth: the arrays the kit writes into.
struct Receiver
{
    // Room is counted in vertices. Room beyond the mesh's own vertices is what tearing can use;
    // indexRoom needs no extra, as a split adds no triangles.
    explicit Receiver(uint32_t room, uint32_t indexRoom)
        : positions(room * 3), normals(room * 3), indices(indexRoom), parents(room)
    {
    }
    // Hands out raw pointers to the vectors and counters. The kit writes through them at each
    // step, so the Receiver must neither move nor resize while its cloth is being stepped.
    PhysicsKitMeshData Data()
    {
        PhysicsKitMeshData data;
        data.verticesPosBegin = positions.data();
        data.verticesNormalBegin = normals.data();
        data.verticesPosByteStride = data.verticesNormalByteStride = 12;
        data.maxVertices = (uint32_t)(positions.size() / 3);
        data.numVerticesPtr = &vertexCount;
        data.indicesBegin = indices.data();
        data.indicesByteStride = 2;
        data.maxIndices = (uint32_t)indices.size();
        data.numIndicesPtr = &indexCount;
        data.parentIndicesBegin = parents.data();
        data.parentIndicesByteStride = 2;
        data.maxParentIndices = (uint32_t)parents.size();
        data.numParentIndicesPtr = &parentCount;
        // The kit sets bits here and the tests clear them, so a value still 0 after some steps
        // means that nothing was written.
        data.dirtyBufferFlagsPtr = &dirty;
        data.flags = kMeshData16BitIndices;
        return data;
    }
    PhysicsKitVec3 Position(uint32_t i) const { return V(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]); }
    std::vector<float> positions, normals;
    std::vector<uint16_t> indices, parents;
    // Written by the kit through the pointers given in Data, so they are 0 until the cloth first
    // writes.
    uint32_t vertexCount = 0, indexCount = 0, parentCount = 0, dirty = 0;
};

float Distance(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class PhysicsKitClothTest : public PhysicsKitSceneFixture
{
protected:
    // Also cleans up after a test that a failed ASSERT ended early. Cloths go before the meshes
    // they were made from, and both before the base class takes down its part.
    void TearDown() override
    {
        // Each release shortens the scene's list, so the loop takes the first entry until none is
        // left.
        while (m_Scene->getNbCloths() > 0)
            m_Scene->releaseCloth(*m_Scene->getCloths()[0]);
        for (PhysicsKitClothMesh* mesh : m_Meshes)
            m_SDK->releaseClothMesh(*mesh);
        PhysicsKitSceneFixture::TearDown();
    }

    // The stream is written by the cooker and then read by the SDK. The mesh belongs to the
    // fixture afterwards, so a test must not release it as well. Returns null when cooking or
    // loading fails.
    PhysicsKitClothMesh* Cook(const Grid& grid, bool tearable)
    {
        MemoryStream stream;
        if (!CookClothMesh(MeshDesc(grid.points, grid.indices, tearable), stream))
            return nullptr;
        PhysicsKitClothMesh* mesh = m_SDK->createClothMesh(stream);
        // Only real meshes are kept, because TearDown dereferences every entry.
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        return mesh;
    }

    // For tests that can live with the default density, stiffness and responses; others fill their
    // own description. tearableMesh only makes the mesh fit for tearing, and the cloth needs
    // kClothTearable in flags as well.
    PhysicsKitCloth* MakeCloth(const Grid& grid, Receiver& receiver, uint32_t flags, bool tearableMesh = false)
    {
        PhysicsKitClothDesc desc;
        desc.clothMesh = Cook(grid, tearableMesh);
        desc.meshData = receiver.Data();
        desc.flags = flags;
        desc.thickness = 0.02f;
        return m_Scene->createCloth(desc);
    }

    // A static box whose top half holds the row of grid vertices at z0.
    PhysicsKitActor* Holder(float y, float z0)
    {
        // The sizes are half extents: the box runs from x -0.5 to 1.5, past both ends of a 1 m
        // row, and only 2 cm to each side of z0, so the next row of vertices stays outside. Mass 0
        // makes it static.
        return Box(At(0.5f, y, z0), V(1.0f, 0.05f, 0.02f), 0.0f);
    }

    std::vector<PhysicsKitClothMesh*> m_Meshes;
};

TEST_F(PhysicsKitClothTest, CookerWeldsPointsAndRefusesWhatSixteenBitIndicesCannotTear)
{
    // Two quads side by side, each with its own four corners: six welded.
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 0, 1, 2, 0, 1};
    // Point 4 repeats point 1 and point 6 repeats point 3, so eight points weld to six while the
    // four triangles remain.
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
    MemoryStream stream;
    ASSERT_TRUE(CookClothMesh(MeshDesc(points, indices, true), stream));
    PhysicsKitClothMesh* mesh = m_SDK->createClothMesh(stream);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(6u, mesh->GetPointCount());
    EXPECT_EQ(4u, mesh->GetTriangleCount());
    EXPECT_TRUE(mesh->IsTearable());
    EXPECT_EQ(1, mesh->GetTriangles()[6]); // vertex 4 welded into 1
    // This mesh was made without Cook, so the test releases it itself and can watch the SDK's
    // count go back to 0.
    EXPECT_EQ(1, m_SDK->getNbClothMeshes());
    EXPECT_TRUE(m_SDK->releaseClothMesh(*mesh));
    EXPECT_EQ(0, m_SDK->getNbClothMeshes());

    // 40,000 distinct points: fine to simulate, too many to tear.
    std::vector<float> many;
    // A 200 x 200 lattice without duplicates, so welding cannot lower the count. 40,000 vertices
    // fit in the 65,536 values of a 16-bit index, but twice as many would not.
    for (int i = 0; i < 40000; ++i)
        many.insert(many.end(), {(float)(i % 200), 0.0f, (float)(i / 200)});
    const std::vector<uint16_t> one = {0, 1, 200};
    MemoryStream refused;
    EXPECT_FALSE(CookClothMesh(MeshDesc(many, one, true), refused));
    // A refusal must come before anything is written.
    EXPECT_EQ(0u, refused.GetSize());
    MemoryStream kept;
    EXPECT_TRUE(CookClothMesh(MeshDesc(many, one, false), kept));

    // A stream cut short gives no mesh.
    MemoryStream whole;
    ASSERT_TRUE(CookClothMesh(MeshDesc(points, indices, false), whole));
    // The last two bytes are missing, so loading has to notice the end of the stream and return
    // null.
    MemoryStream cut(const_cast<uint8_t*>(whole.GetData()), (uint32_t)whole.GetSize() - 2);
    EXPECT_EQ(nullptr, m_SDK->createClothMesh(cut));
}

TEST_F(PhysicsKitClothTest, PinnedSheetHangsAndTheReceiveBuffersHoldItsCounts)
{
    // 10 x 10 quads make 11 x 11 = 121 vertices and 200 triangles, 600 indices.
    const Grid grid(10, 1.0f, 2.0f);
    Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
    PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothGravity | kClothBending | kClothDamping);
    ASSERT_NE(nullptr, cloth);
    PhysicsKitActor* holder = Holder(2.0f, 0.0f);
    // Flags 0 make an attachment that neither tears nor pulls its body. The particles inside the
    // shape are taken, here the 11 of the first row.
    cloth->attachToShape(*holder->getShapes()[0], 0);
    EXPECT_EQ(11u, cloth->getAttachedParticleCount());

    Step();
    EXPECT_EQ(121u, receiver.vertexCount);
    EXPECT_EQ(600u, receiver.indexCount);
    EXPECT_EQ(121u, receiver.parentCount);
    EXPECT_EQ((uint32_t)(kMeshDataDirtyPositions | kMeshDataDirtyNormals | kMeshDataDirtyIndices |
                         kMeshDataDirtyParentIndices),
              receiver.dirty);
    // Without a tear the triangles come back in the order they were given, and each vertex is its
    // own parent.
    EXPECT_EQ(std::vector<uint16_t>(grid.indices.begin(), grid.indices.end()), receiver.indices);
    for (uint32_t i = 0; i < 121; ++i)
        EXPECT_EQ(i, receiver.parents[i]);

    // Cleared so that the check after the next steps sees only what they wrote.
    receiver.dirty = 0;
    Step(200);
    EXPECT_NE(0u, receiver.dirty);
    float lowest = 10.0f, farthest = 0.0f;
    for (uint32_t i = 0; i < 121; ++i)
    {
        const PhysicsKitVec3 p = receiver.Position(i);
        lowest = std::min(lowest, p.y);
        // The distance from the bar's line, in y and z only, as the point compared with has the
        // vertex's own x. It can pass 1 m only if the cloth stretches.
        farthest = std::max(farthest, Distance(p, V(p.x, 2.0f, 0.0f)));
        if (i <= 10) // the held row
        {
            EXPECT_NEAR(0.0f, Distance(p, V((float)i / 10.0f, 2.0f, 0.0f)), 1e-4f) << i;
        }
    }
    EXPECT_LT(lowest, 1.2f);      // hangs down most of its metre
    EXPECT_LT(farthest, 1.1f);    // and does not stretch much past it
    // The x and z parts of the last vertex's normal, floats 360 and 362. For a unit normal a sum
    // of squares above 0.5 leaves less than 0.5 for y, so it is more level than upright.
    EXPECT_GT(receiver.normals[121 * 3 - 3] * receiver.normals[121 * 3 - 3] +
                  receiver.normals[121 * 3 - 1] * receiver.normals[121 * 3 - 1],
              0.5f); // the hanging edge faces sideways
}

TEST_F(PhysicsKitClothTest, AStretchedLinkSplitsOneVertexWithinTheRoom)
{
    struct Case
    {
        const char* name;
        uint32_t room;
    };
    // The mesh has 4 x 4 = 16 vertices, so these leave room for 16 splits, for one and for none.
    const Case cases[] = {{"room for twice the vertices", 32}, {"room for one split", 17}, {"full room", 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Held at both ends; one end is pulled away until the sheet tears.
        const Grid grid(3, 0.75f, 0.0f);
        Receiver receiver(c.room, (uint32_t)grid.indices.size());
        // Tearing needs both the flag and a mesh cooked for it.
        PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothTearable, true);
        ASSERT_NE(nullptr, cloth);
        cloth->setTearFactor(1.5f);
        PhysicsKitActor* fixed = Holder(0.0f, 0.0f);
        // Created with a mass and then made kinematic, so that it goes where moveGlobalPose sends
        // it whatever the cloth does.
        PhysicsKitActor* puller = Box(At(0.5f, 0.0f, 0.75f), V(1.0f, 0.05f, 0.02f), 1.0f);
        puller->raiseBodyFlag(kBodyKinematic);
        cloth->attachToShape(*fixed->getShapes()[0], 0);
        cloth->attachToShape(*puller->getShapes()[0], 0);
        ASSERT_EQ(8u, cloth->getAttachedParticleCount());
        int step = 0;
        // Stops at the first tear so that it can be looked at alone. The sheet spans 0.75 m, and a
        // stretch of 1.5 times takes 0.375 m more: about 13 steps of 3 cm if the links share it
        // evenly.
        for (; step < 40 && cloth->GetTearCount() == 0; ++step)
        {
            puller->moveGlobalPose(At(0.5f, 0.0f, 0.75f + 0.03f * (float)(step + 1)));
            Step();
        }
        // With no room the loop has run all 40 steps, and the cloth has stretched without
        // splitting.
        if (c.room == 16)
        {
            EXPECT_EQ(0u, cloth->GetTearCount());
            EXPECT_EQ(16u, receiver.vertexCount);
        }
        else
        {
            // The first tear: one vertex more, split from an original one.
            ASSERT_EQ(1u, cloth->GetTearCount());
            EXPECT_EQ(17u, receiver.vertexCount);
            EXPECT_EQ(17u, receiver.parentCount);
            // Vertex 16 is the new one. Its parent is the vertex it was split from, while the
            // first 16 remain their own parents.
            EXPECT_LT(receiver.parents[16], 16);
            for (uint16_t i = 0; i < 16; ++i)
                EXPECT_EQ(i, receiver.parents[i]);
            // The copy starts exactly where its parent is; the two part only in later steps.
            EXPECT_EQ(0.0f, Distance(receiver.Position(16), receiver.Position(receiver.parents[16])));
            int uses = 0;
            // Some triangle corners must have moved over to the new vertex, or the split would
            // open nothing. The index count stays 54, since corners are renamed and no triangle is
            // added.
            for (uint16_t index : receiver.indices)
                uses += index == 16;
            EXPECT_GT(uses, 0);
            EXPECT_EQ(54u, receiver.indexCount);
        }
        // Going on tears further only while the room lasts.
        for (int more = 0; more < 20; ++more, ++step)
        {
            // step runs on from the first loop, so the puller keeps its pace without a jump.
            puller->moveGlobalPose(At(0.5f, 0.0f, 0.75f + 0.03f * (float)(step + 1)));
            Step();
        }
        if (c.room == 32)
        {
            EXPECT_GT(cloth->getNumberOfParticles(), 17u);
        }
        else
        {
            // The particle count ends exactly at the room: 17 after the one split that fits, 16
            // where none does.
            EXPECT_EQ(c.room, cloth->getNumberOfParticles());
        }
        // The next case hangs its cloth in the same place, so the scene is emptied, the cloth
        // before the two actors it is attached to.
        m_Scene->releaseCloth(*cloth);
        m_Scene->releaseActor(*puller);
        m_Scene->releaseActor(*fixed);
    }
}

TEST_F(PhysicsKitClothTest, OneWayContactsLeaveTheBoxAndTwoWayContactsPushIt)
{
    for (const bool twoWay : {false, true})
    {
        SCOPED_TRACE(twoWay ? "two-way" : "one-way");
        // A box of 1 m with its top at y 0.5. The sheet starts 0.2 m above and covers x and z 0.1
        // to 0.9, so it lands wholly on the top.
        PhysicsKitActor* box = Box(At(0.5f, 0.0f, 0.5f), V(0.5f, 0.5f, 0.5f), 1.0f);
        // Without gravity only the cloth can set the box moving.
        box->raiseBodyFlag(kBodyDisableGravity);
        const Grid grid(6, 0.8f, 0.7f, 0.1f, 0.1f);
        Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
        PhysicsKitClothDesc desc;
        desc.clothMesh = Cook(grid, false);
        desc.meshData = receiver.Data();
        desc.density = 20.0f;
        desc.thickness = 0.02f;
        desc.collisionResponseCoefficient = 1.0f;
        desc.flags = kClothGravity | (twoWay ? kClothCollisionTwoWay : 0);
        PhysicsKitCloth* cloth = m_Scene->createCloth(desc);
        ASSERT_NE(nullptr, cloth);
        // The fall of 0.2 m takes about 0.2 s of these 1.2 s; the rest is contact.
        Step(60);
        float lowest = 10.0f;
        for (uint32_t i = 0; i < receiver.vertexCount; ++i)
            lowest = std::min(lowest, receiver.Position(i).y);
        if (twoWay)
        {
            EXPECT_LT(box->getLinearVelocity().y, -0.05f);
            EXPECT_LT(box->getGlobalPose().position.y, -0.02f);
        }
        else
        {
            // One way, the box affects the cloth and not the reverse, so it must stay where it
            // was, not just move less.
            EXPECT_NEAR(0.0f, box->getLinearVelocity().y, 1e-4f);
            EXPECT_NEAR(0.0f, box->getGlobalPose().position.y, 1e-4f);
            EXPECT_GT(lowest, 0.45f); // the cloth lies on the box
        }
        m_Scene->releaseCloth(*cloth);
        m_Scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitClothTest, TearableAttachmentDropsWhenItsBodyIsPulledAway)
{
    for (const bool tearable : {true, false})
    {
        SCOPED_TRACE(tearable ? "tearable" : "holding");
        PhysicsKitActor* holder = Box(At(0.5f, 2.0f, 0.0f), V(1.0f, 0.05f, 0.02f), 1.0f);
        // Kinematic, so the sheet's weight cannot move it and the pose set below holds.
        holder->raiseBodyFlag(kBodyKinematic);
        const Grid grid(4, 1.0f, 2.0f);
        Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
        PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothGravity);
        ASSERT_NE(nullptr, cloth);
        cloth->attachToShape(*holder->getShapes()[0], tearable ? kClothAttachmentTearable : 0);
        EXPECT_EQ(5u, cloth->getAttachedParticleCount());
        Step(10);
        // Hanging alone must not break a tearable attachment.
        EXPECT_EQ(5u, cloth->getAttachedParticleCount());
        // A jump of 4 m in one go. The held row goes with the bar while the next row, 0.25 m away
        // at rest, is left behind, far past any tear factor used here.
        holder->setGlobalPose(At(0.5f, 6.0f, 0.0f));
        Step(5);
        EXPECT_EQ(tearable ? 0u : 5u, cloth->getAttachedParticleCount());
        // Detaching has to work in both cases, also when the tear has already removed every
        // attachment.
        cloth->detachFromShape(*holder->getShapes()[0]);
        EXPECT_EQ(0u, cloth->getAttachedParticleCount());
        m_Scene->releaseCloth(*cloth);
        m_Scene->releaseActor(*holder);
    }
}

TEST_F(PhysicsKitClothTest, ATearableStaticAttachmentLetsGoWhenItsClothIsPulledHard)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        float pull; // downwards [m/s^2]
        bool torn;
    };
    // A sheet hung from a static bar; the tear factor 1.5: a link from the
    // bar stretched past 1.5 times its rest length.
    const Case cases[] = {{"tearable, hanging: holds", kClothAttachmentTearable, 0.0f, false},
                          {"tearable, pulled hard: lets go", kClothAttachmentTearable, 3000.0f, true},
                          {"not tearable, pulled hard: holds", 0, 3000.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Grid grid(4, 1.0f, 2.0f);
        Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
        PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothGravity);
        ASSERT_NE(nullptr, cloth);
        // A static bar: unlike in the test before, nothing moves the body, so the stretch can come
        // only from the cloth's own pull.
        PhysicsKitActor* bar = Holder(2.0f, 0.0f);
        cloth->attachToShape(*bar->getShapes()[0], c.flags);
        EXPECT_EQ(5u, cloth->getAttachedParticleCount());
        // 0.6 s of hanging first, so that the pull acts on a sheet that has already fallen into
        // the bar's hold.
        Step(30);
        // Acts on top of gravity. 3000 m/s^2 is about 300 times gravity; the first case adds
        // nothing and shows that the sheet's own weight is not enough.
        cloth->setExternalAcceleration(V(0, -c.pull, 0));
        Step(10);
        EXPECT_EQ(c.torn ? 0u : 5u, cloth->getAttachedParticleCount());
        // Let go, it falls; held, its bar's row stays.
        if (c.torn)
            EXPECT_LT(receiver.Position(0).y, 1.5f);
        else
            EXPECT_NEAR(2.0f, receiver.Position(0).y, 1e-4f);
        m_Scene->releaseCloth(*cloth);
        m_Scene->releaseActor(*bar);
    }
}

TEST_F(PhysicsKitClothTest, TwoWayAttachmentPullsItsBodyAndOneWayLeavesIt)
{
    for (const bool twoWay : {false, true})
    {
        SCOPED_TRACE(twoWay ? "two-way" : "one-way");
        PhysicsKitActor* holder = Box(At(0.5f, 2.0f, 0.0f), V(1.0f, 0.05f, 0.02f), 1.0f);
        // Without gravity a drop of the holder can come only from the cloth hanging on it.
        holder->raiseBodyFlag(kBodyDisableGravity);
        const Grid grid(4, 1.0f, 2.0f);
        Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
        // flags is left at its default. The check that the free edge hangs relies on gravity being
        // part of it.
        PhysicsKitClothDesc desc;
        desc.clothMesh = Cook(grid, false);
        desc.meshData = receiver.Data();
        desc.density = 5.0f;
        desc.attachmentResponseCoefficient = 1.0f;
        PhysicsKitCloth* cloth = m_Scene->createCloth(desc);
        ASSERT_NE(nullptr, cloth);
        // Only this flag differs between the two runs, so it alone accounts for the holder moving
        // or staying.
        cloth->attachToShape(*holder->getShapes()[0], twoWay ? kClothAttachmentTwoWay : 0);
        Step(30);
        if (twoWay)
        {
            EXPECT_LT(holder->getGlobalPose().position.y, 1.99f);
        }
        else
        {
            EXPECT_NEAR(2.0f, holder->getGlobalPose().position.y, 1e-4f);
            EXPECT_LT(receiver.Position(24).y, 1.5f); // the free edge hangs
        }
        m_Scene->releaseCloth(*cloth);
        m_Scene->releaseActor(*holder);
    }
}

TEST_F(PhysicsKitClothTest, FlagsReachTheSoftBody)
{
    const Grid grid(6, 1.0f, 1.0f);
    Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
    PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothGravity);
    ASSERT_NE(nullptr, cloth);
    btSoftBody& body = *cloth->GetBody();
    // The count without bending, to compare with after the flags are switched on and off again.
    const int structural = body.m_links.size();
    EXPECT_EQ(0.0f, body.m_cfg.kPR);
    EXPECT_EQ(0.0f, body.m_cfg.kDP);
    EXPECT_EQ(0, body.m_clusters.size());

    // Bending adds links of its own, so the count rises; the other flags show up in the soft
    // body's settings.
    cloth->setFlags(kClothGravity | kClothBending | kClothPressure | kClothDamping | kClothSelfCollision);
    EXPECT_GT(body.m_links.size(), structural);
    EXPECT_EQ(0.0f, body.m_cfg.kPR); // an open sheet encloses no volume
    EXPECT_EQ(0.5f, body.m_cfg.kDP);
    // Self-collision is the kit's own, not Bullet's clusters.
    EXPECT_EQ(0, body.m_clusters.size());
    EXPECT_EQ(0, body.m_cfg.collisions & btSoftBody::fCollision::CL_SELF);
    // A stretched sheet keeps its mesh's rest lengths when links change.
    Step(20);
    cloth->setFlags(kClothGravity);
    // Switching bending off must remove exactly the links it added.
    EXPECT_EQ(structural, body.m_links.size());
    for (int l = 0; l < body.m_links.size(); ++l)
    {
        const float rest = body.m_links[l].m_rl;
        // The sheet has 6 quads to the metre, so an edge rests at 1/6 m and a diagonal at
        // sqrt(2)/6. Other lengths would mean that the links were measured on the moved sheet
        // instead of the mesh.
        EXPECT_TRUE(std::fabs(rest - 1.0f / 6.0f) < 1e-5f || std::fabs(rest - std::sqrt(2.0f) / 6.0f) < 1e-5f) << rest;
    }
    EXPECT_EQ(0, body.m_clusters.size());
    for (uint32_t i = 0; i < receiver.vertexCount; ++i)
        EXPECT_TRUE(std::isfinite(receiver.Position(i).y));
    cloth->setThickness(0.07f);
    // The thickness acts in Bullet as the margin of the body's collision shape.
    EXPECT_FLOAT_EQ(0.07f, body.getCollisionShape()->getMargin());
}

TEST_F(PhysicsKitClothTest, PressureHoldsUpAClosedCube)
{
    // A closed cube of side 0.5 (outward windings) dropped on the ground.
    const std::vector<float> points = {0, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f,
                                       0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f};
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                           1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
    // A static ground with its top at y 0.
    Box(At(0, -0.5f, 0), V(5, 0.5f, 5), 0.0f);
    // Indexed by the bool of the loop: 0 without pressure, 1 with it.
    float tops[2];
    for (const bool pressure : {false, true})
    {
        SCOPED_TRACE(pressure ? "pressure" : "none");
        MemoryStream stream;
        ASSERT_TRUE(CookClothMesh(MeshDesc(points, indices, false), stream));
        PhysicsKitClothMesh* mesh = m_SDK->createClothMesh(stream);
        ASSERT_NE(nullptr, mesh);
        m_Meshes.push_back(mesh);
        // 8 corners and 12 triangles, 36 indices.
        Receiver receiver(8, 36);
        PhysicsKitClothDesc desc;
        desc.clothMesh = mesh;
        desc.meshData = receiver.Data();
        desc.stretchingStiffness = 0.2f;
        desc.pressure = 50.0f;
        // The pose is applied to the mesh's points, so the cube starts 0.1 m above the ground.
        desc.globalPose = At(0, 0.1f, 0);
        desc.flags = kClothGravity | (pressure ? kClothPressure : 0);
        PhysicsKitCloth* cloth = m_Scene->createCloth(desc);
        ASSERT_NE(nullptr, cloth);
        // The value in the description counts only with the flag. Unlike the open sheet in the
        // test before, this cube is closed and keeps its pressure.
        EXPECT_EQ(pressure ? 50.0f : 0.0f, cloth->GetBody()->m_cfg.kPR);
        Step(100);
        tops[pressure] = -10.0f;
        // Vertices 4 to 7 are the cube's upper face, so the highest of them tells how far it has
        // sunk.
        for (uint32_t i = 4; i < 8; ++i)
        {
            ASSERT_TRUE(std::isfinite(receiver.Position(i).y));
            tops[pressure] = std::max(tops[pressure], receiver.Position(i).y);
        }
        m_Scene->releaseCloth(*cloth);
    }
    // The same cube must stand at least 5 cm higher with pressure than without.
    EXPECT_GT(tops[1], tops[0] + 0.05f);
}

TEST_F(PhysicsKitClothTest, SkinnedConstraintsPinHoldAndPushOut)
{
    const Grid grid(2, 0.4f, 1.0f);
    const uint32_t count = grid.VertexCount();
    std::vector<float> normals;
    // One normal straight up for each vertex, so the bias acts along y.
    for (uint32_t i = 0; i < count; ++i)
        normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
    struct Case
    {
        const char* name;
        // In order: the max distance, the bias, and two values for the collision sphere. Every
        // vertex gets the same four.
        float coefficients[4];
        bool pinFirst;
    };
    // Gravity pulls each particle down, against its normal (up): it hangs
    // at the bottom of its sphere of reach, (1 - bias) x max distance below.
    const Case cases[] = {{"max distance d", {0.1f, 0, 0, 0}, false},
                          {"bias 1: never below the skin", {0.1f, 1.0f, 0, 0}, false},
                          {"bias 0.5: half as far down", {0.1f, 0.5f, 0, 0}, false},
                          {"bias -1: twice as far down", {0.1f, -1.0f, 0, 0}, false},
                          {"bias past -1 counts as -1", {0.1f, -3.0f, 0, 0}, false},
                          {"max distance 0 pins", {0.5f, 0, 0, 0}, true},
                          {"collision sphere", {1.0f, 0, 0.5f, 0.5f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Receiver receiver(count, (uint32_t)grid.indices.size());
        // Collision is off, so only links, gravity and the constraints act. The collision sphere
        // is a constraint and works all the same.
        PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothGravity | kClothDisableCollision);
        ASSERT_NE(nullptr, cloth);
        std::vector<float> coefficients;
        for (uint32_t i = 0; i < count; ++i)
            coefficients.insert(coefficients.end(), c.coefficients, c.coefficients + 4);
        // Only vertex 0 gets max distance 0; the others keep 0.5 and may swing.
        if (c.pinFirst)
            coefficients[0] = 0.0f;
        cloth->setConstrainPositions(grid.points.data(), 12);
        cloth->setConstrainNormals(normals.data(), 12);
        cloth->setConstrainCoefficients(coefficients.data(), 16);
        // 2 s, enough for the particles to come to rest at their limits.
        Step(100);
        for (uint32_t i = 0; i < count; ++i)
        {
            const PhysicsKitVec3 skin = V(grid.points[i * 3], grid.points[i * 3 + 1], grid.points[i * 3 + 2]);
            const float d = Distance(receiver.Position(i), skin);
            if (c.pinFirst)
            {
                if (i == 0)
                {
                    // Compared exactly: a pinned particle is put on its skin position, not merely
                    // pulled towards it.
                    EXPECT_EQ(0.0f, d);
                }
            }
            else if (c.coefficients[2] > 0.0f)
            {
                // With 0.5 for both values the sphere has radius 0.5 and its centre 0.5 below the
                // skin. The skin point lies on its surface, so a particle pulled down may slide
                // around the sphere but not enter it.
                EXPECT_GE(Distance(receiver.Position(i), V(skin.x, skin.y - 0.5f, skin.z)), 0.5f - 1e-4f) << i;
            }
            else
            {
                // The bias is limited to -1..1. With a max distance of 0.1, bias 0.5 gives 0.05
                // below the skin, 1 gives 0, and both -1 and -3 give 0.2.
                const float bias = std::max(-1.0f, std::min(1.0f, c.coefficients[1]));
                const float below = c.coefficients[0] * (1.0f - bias);
                EXPECT_NEAR(below, d, 0.01f * c.coefficients[0]) << i;
                // The distance alone would also accept a particle off to the side; this checks
                // that it hangs straight below.
                EXPECT_NEAR(skin.y - below, receiver.Position(i).y, 0.01f * c.coefficients[0]) << i;
            }
        }
        if (c.pinFirst)
        {
            // The far corner has to swing well away, or a pin that held the whole sheet would pass
            // too.
            EXPECT_GT(Distance(receiver.Position(count - 1), V(0.4f, 1.0f, 0.4f)), 0.3f);
        }
        m_Scene->releaseCloth(*cloth);
    }
}

TEST_F(PhysicsKitClothTest, SleepingOrStaticClothIsNotStepped)
{
    const Grid grid(4, 1.0f, 2.0f);
    Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
    PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothGravity);
    ASSERT_NE(nullptr, cloth);
    // One step first, as the receive buffers are not filled before it.
    Step();
    const float startY = receiver.Position(12).y;
    cloth->putToSleep();
    EXPECT_TRUE(cloth->isSleeping());
    receiver.dirty = 0;
    Step(10);
    // A sleeping cloth must leave the buffers untouched, so neither a flag nor a position may
    // change; the position is compared exactly.
    EXPECT_EQ(0u, receiver.dirty);
    EXPECT_EQ(startY, receiver.Position(12).y);
    cloth->wakeUp(0.4f);
    EXPECT_FALSE(cloth->isSleeping());
    Step(10);
    EXPECT_NE(0u, receiver.dirty);
    // 0.2 s of free fall is about 0.2 m, so 5 cm is a wide margin.
    EXPECT_LT(receiver.Position(12).y, startY - 0.05f);

    const float fallenY = receiver.Position(12).y;
    // A static cloth stays put without being asleep; its flags alone keep it from being stepped.
    cloth->setFlags(cloth->getFlags() | kClothStatic | kClothDisableCollision);
    receiver.dirty = 0;
    Step(10);
    EXPECT_EQ(0u, receiver.dirty);
    EXPECT_EQ(fallenY, receiver.Position(12).y);
    // Clearing the static flag is enough for the fall to go on, with no call to wakeUp.
    cloth->setFlags(kClothGravity);
    Step(2);
    EXPECT_LT(receiver.Position(12).y, fallenY);
}

TEST_F(PhysicsKitClothTest, ABodyWakesAClothAsleepByItsOwnSleepAndPassesAPausedOne)
{
    // The values also index boxY and centreY, so they must stay 0 to 2.
    enum State
    {
        kNeverSleeps, // the reference: awake throughout
        kAsleep,      // asleep by the kit's own sleep
        kPaused,      // put to sleep, static and not colliding, as a paused cloth is
    };
    struct Case
    {
        const char* name;
        State state;
    };
    const Case cases[] = {{"awake", kNeverSleeps}, {"asleep", kAsleep}, {"paused", kPaused}};
    float boxY[3] = {}, centreY[3] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A hammock held along two edges; a 0.2 m box dropped on its middle
        // from 0.6 m above, caught by two-way contacts.
        const Grid grid(8, 1.0f, 1.0f);
        Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
        PhysicsKitClothDesc desc;
        desc.clothMesh = Cook(grid, false);
        desc.meshData = receiver.Data();
        desc.thickness = 0.02f;
        desc.density = 2.0f;
        desc.collisionResponseCoefficient = 1.0f;
        desc.flags = kClothGravity | kClothCollisionTwoWay;
        // No speed is below 0, so the cloth never counts as still.
        if (c.state == kNeverSleeps)
            desc.sleepLinearVelocity = 0.0f;
        PhysicsKitCloth* cloth = m_Scene->createCloth(desc);
        ASSERT_NE(nullptr, cloth);
        PhysicsKitActor* near = Holder(1.0f, 0.0f);
        PhysicsKitActor* far = Holder(1.0f, 1.0f);
        cloth->attachToShape(*near->getShapes()[0], 0);
        cloth->attachToShape(*far->getShapes()[0], 0);
        // Up to 6 s to settle. The cloth that never sleeps uses all of it, so it too hangs at rest
        // before the box comes.
        for (int i = 0; i < 300 && !cloth->isSleeping(); ++i)
            Step();
        EXPECT_EQ(c.state != kNeverSleeps, cloth->isSleeping());
        // Set only after it has fallen asleep, so the paused cloth rests in the same shape as the
        // sleeping one.
        if (c.state == kPaused)
            cloth->setFlags(cloth->getFlags() | kClothStatic | kClothDisableCollision);
        // Vertex 40 is the middle of the 9 x 9 vertices: 4 * 9 + 4.
        const float restingY = receiver.Position(40).y;
        // The box's centre starts 0.3 m above the resting middle and its underside 0.2 m above.
        PhysicsKitActor* box = Box(At(0.5f, restingY + 0.3f, 0.5f), V(0.1f, 0.1f, 0.1f), 0.05f);
        Step(60);
        // Measured from the resting height, so the three cases compare. A free fall over these 1.2
        // s ends near 0.3 - 7.06 = -6.76 m; a caught box stays above -0.5.
        boxY[c.state] = box->getGlobalPose().position.y - restingY;
        centreY[c.state] = receiver.Position(40).y - restingY;
        // The box must have woken the sleeping cloth, while the paused one sleeps on.
        EXPECT_EQ(c.state == kPaused, cloth->isSleeping());
        m_Scene->releaseActor(*box);
        m_Scene->releaseCloth(*cloth);
        m_Scene->releaseActor(*near);
        m_Scene->releaseActor(*far);
    }
    // Caught: the box rests on the sagging middle, asleep or not.
    EXPECT_GT(boxY[kNeverSleeps], -0.5f);
    EXPECT_LT(centreY[kNeverSleeps], -0.005f);
    // Sleeping may save work but not change the outcome: box and cloth end within 3 cm of the run
    // that never slept.
    EXPECT_NEAR(boxY[kNeverSleeps], boxY[kAsleep], 0.03f);
    EXPECT_NEAR(centreY[kNeverSleeps], centreY[kAsleep], 0.03f);
    // Paused: the box falls through as through air, 0.6 - g t^2 / 2.
    EXPECT_NEAR(0.3f - 0.5f * 9.81f * 1.2f * 1.2f, boxY[kPaused], 0.15f);
    EXPECT_EQ(0.0f, centreY[kPaused]);
}

TEST_F(PhysicsKitClothTest, AClothDroppedOnATriangleMeshOrAHeightFieldRestsOnIt)
{
    // Both grounds run 4 m on a side about the origin and rise along x:
    // the mesh as a ridge along z, the height field as a slope.
    struct Case
    {
        const char* name;
        bool terrain;
    };
    const Case cases[] = {{"triangle mesh", false}, {"height field", true}};
    // 0.3 m high along x 0, falling to 0 at x -2 and 2. The slope below climbs from 0.2 to 0.3 m,
    // so both tops are at 0.3.
    auto ridge = [](float x) { return 0.3f - 0.15f * std::fabs(x); };
    auto slope = [](float x) { return 0.2f + 0.1f * (x + 2.0f) / 4.0f; };
    std::vector<float> points;
    std::vector<uint16_t> indices;
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
            points.insert(points.end(), {0.5f * x - 2.0f, ridge(0.5f * x - 2.0f), 0.5f * z - 2.0f});
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x)
        {
            // Wound as in Grid, so the ground faces up.
            const uint16_t a = uint16_t(z * 9 + x), b = uint16_t(a + 1), c = uint16_t(a + 9), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    PhysicsKitTriangleMesh mesh(points, indices);
    // Rows along x; heights in hundredths.
    std::vector<uint32_t> samples;
    // The height sits in the low 16 bits of a sample, and the cast through uint16_t keeps the
    // upper bits clear. Row 4 is x 0, height 0.25, sample 25; the scale of 0.01 turns it back.
    // Rounding is off by at most 5 mm.
    for (int row = 0; row <= 8; ++row)
        for (int column = 0; column <= 8; ++column)
            samples.push_back((uint32_t)(uint16_t)std::lround(100.0f * slope(0.5f * row - 2.0f)));
    PhysicsKitHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = fieldDesc.nbColumns = 9;
    fieldDesc.samples = samples.data();
    PhysicsKitHeightField* field = CreateHeightField(*m_SDK, fieldDesc);
    ASSERT_NE(nullptr, field);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both grounds are filled in for either case, and the shape type decides which one is
        // used.
        PhysicsKitShapeDesc ground(c.terrain ? kShapeHeightField : kShapeMesh);
        ground.triangleMesh = &mesh;
        ground.heightField.heightField = field;
        ground.heightField.heightScale = 0.01f;
        ground.heightField.rowScale = ground.heightField.columnScale = 0.5f;
        PhysicsKitActorDesc actorDesc;
        actorDesc.shapes.push_back(&ground);
        // The height field starts at its own corner and has to be shifted by half its 4 m; the
        // mesh's points are already centred.
        actorDesc.globalPose = c.terrain ? At(-2.0f, 0.0f, -2.0f) : At(0, 0, 0);
        PhysicsKitActor* land = m_Scene->createActor(actorDesc);
        ASSERT_NE(nullptr, land);
        // A 1 m sheet 0.5 m above the top, falling about 3 m/s when it lands.
        const Grid grid(8, 1.0f, 0.8f, -0.5f, -0.5f);
        Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
        PhysicsKitCloth* cloth = MakeCloth(grid, receiver, kClothGravity | kClothBending);
        ASSERT_NE(nullptr, cloth);
        Step(150);
        float worst = 0.0f;
        for (uint32_t i = 0; i < receiver.vertexCount; ++i)
        {
            const PhysicsKitVec3 p = receiver.Position(i);
            // Neither ground changes along z, so the height at a vertex follows from its x alone.
            const float surface = c.terrain ? slope(p.x) : ridge(p.x);
            ASSERT_TRUE(std::isfinite(p.y));
            EXPECT_GT(p.y, surface) << "vertex " << i << " went through";
            // How far the gap between vertex and ground is from the thickness of 0.02, in either
            // direction, so a sheet hovering too high fails as well.
            worst = std::max(worst, std::fabs(p.y - surface - 0.02f));
        }
        EXPECT_LT(worst, 0.03f) << "the sheet lies on the ground at its thickness";
        m_Scene->releaseCloth(*cloth);
        m_Scene->releaseActor(*land);
    }
    // Last, as the actor of the second case is built on the field and has to be gone.
    ReleaseHeightField(*m_SDK, *field);
}

// Whether the segment (p, q) passes through the triangle (a, b, c).
bool SegmentCrossesTriangle(const PhysicsKitVec3& p, const PhysicsKitVec3& q, const PhysicsKitVec3& a,
                            const PhysicsKitVec3& b, const PhysicsKitVec3& c)
{
    auto sub = [](const PhysicsKitVec3& u, const PhysicsKitVec3& v) { return V(u.x - v.x, u.y - v.y, u.z - v.z); };
    auto cross = [](const PhysicsKitVec3& u, const PhysicsKitVec3& v) {
        return V(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    };
    auto dot = [](const PhysicsKitVec3& u, const PhysicsKitVec3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    const PhysicsKitVec3 n = cross(sub(b, a), sub(c, a));
    const float dp = dot(n, sub(p, a)), dq = dot(n, sub(q, a));
    // Both ends on one side, or an end exactly in the plane, is no crossing. A triangle without
    // area has n 0 and ends here too. Past this line dp and dq have opposite signs, so dp - dq
    // below cannot be 0.
    if (dp * dq >= 0.0f)
        return false;
    // The share of the way from p to q at which the plane is met: dp 1 and dq -3 give 0.25.
    const float t = dp / (dp - dq);
    const PhysicsKitVec3 x = V(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t);
    // The point is inside when it lies on the inner side of all three edges. A hit exactly on an
    // edge does not count.
    return dot(n, cross(sub(b, a), sub(x, a))) > 0.0f && dot(n, cross(sub(c, b), sub(x, b))) > 0.0f &&
           dot(n, cross(sub(a, c), sub(x, c))) > 0.0f;
}

// Pairs of triangles with no corner in common where an edge of one passes
// through the other.
int CrossingTrianglePairs(const Receiver& receiver)
{
    // Reads what the last step wrote, so the cloth must have been stepped at least once.
    const uint32_t triangles = receiver.indexCount / 3;
    std::vector<PhysicsKitVec3> low(triangles), high(triangles);
    for (uint32_t f = 0; f < triangles; ++f)
    {
        low[f] = high[f] = receiver.Position(receiver.indices[f * 3]);
        for (int k = 1; k < 3; ++k)
        {
            const PhysicsKitVec3 p = receiver.Position(receiver.indices[f * 3 + k]);
            low[f] = V(std::min(low[f].x, p.x), std::min(low[f].y, p.y), std::min(low[f].z, p.z));
            high[f] = V(std::max(high[f].x, p.x), std::max(high[f].y, p.y), std::max(high[f].z, p.z));
        }
    }
    int crossings = 0;
    for (uint32_t f = 0; f < triangles; ++f)
        for (uint32_t g = f + 1; g < triangles; ++g)
        {
            // Boxes apart on any axis cannot cross. The 12 x 12 sheet below has 288 triangles and
            // so 41,328 pairs, and this spares most of the work on those far apart.
            if (low[f].x > high[g].x || low[g].x > high[f].x || low[f].y > high[g].y || low[g].y > high[f].y ||
                low[f].z > high[g].z || low[g].z > high[f].z)
                continue;
            const uint16_t* a = &receiver.indices[f * 3];
            const uint16_t* b = &receiver.indices[g * 3];
            bool shared = false;
            // Neighbours meet at their common corner in any fold, so touching there says nothing
            // about passing through.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    shared = shared || a[i] == b[j];
            if (shared)
                continue;
            bool crossing = false;
            for (int k = 0; k < 3 && !crossing; ++k)
            {
                // Both directions are needed: an edge of b can pierce a while no edge of a goes
                // through b.
                crossing = SegmentCrossesTriangle(receiver.Position(a[k]), receiver.Position(a[(k + 1) % 3]),
                                                  receiver.Position(b[0]), receiver.Position(b[1]),
                                                  receiver.Position(b[2])) ||
                           SegmentCrossesTriangle(receiver.Position(b[k]), receiver.Position(b[(k + 1) % 3]),
                                                  receiver.Position(a[0]), receiver.Position(a[1]),
                                                  receiver.Position(a[2]));
            }
            crossings += crossing ? 1 : 0;
        }
    return crossings;
}

TEST_F(PhysicsKitClothTest, AFastFoldDoesNotPassThroughItselfWithSelfCollision)
{
    // A 2 m sheet, no gravity, both halves swung up about its middle line
    // (z) at 8 rad/s: the edges meet at 8 m/s, 16 cm a step.
    int worst[2] = {};
    // worst is indexed by this bool. The run without self-collision comes first and shows that the
    // fold really leads to a crossing.
    for (const bool self : {false, true})
    {
        SCOPED_TRACE(self ? "self-collision" : "none");
        const Grid grid(12, 2.0f, 0.0f, -1.0f, -1.0f);
        Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
        PhysicsKitClothDesc desc;
        desc.clothMesh = Cook(grid, false);
        desc.meshData = receiver.Data();
        desc.thickness = 0.02f;
        desc.selfCollisionThickness = 0.03f;
        // Neither run has kClothGravity, so the fold is driven only by the velocities given below.
        desc.flags = self ? kClothSelfCollision : 0;
        PhysicsKitCloth* cloth = m_Scene->createCloth(desc);
        ASSERT_NE(nullptr, cloth);
        for (uint32_t i = 0; i < grid.VertexCount(); ++i)
        {
            const PhysicsKitVec3 p = V(grid.points[i * 3], grid.points[i * 3 + 1], grid.points[i * 3 + 2]);
            // Each vertex gets a speed in proportion to its distance from the middle line: 8 m/s
            // at x -1 and 1, 4 m/s at 0.5, none at 0. That starts each half turning as one flat
            // piece.
            cloth->addDirectedForceAtPos(p, V(0, 8.0f * std::fabs(p.x), 0), 0.0f, kVelocityChange);
        }
        for (int step = 0; step < 40; ++step)
        {
            Step();
            // Counted after every step, because halves that have passed right through each other
            // may no longer cross at the end.
            worst[self] = std::max(worst[self], CrossingTrianglePairs(receiver));
        }
        for (uint32_t i = 0; i < receiver.vertexCount; ++i)
            ASSERT_TRUE(std::isfinite(receiver.Position(i).y));
        m_Scene->releaseCloth(*cloth);
    }
    EXPECT_GT(worst[0], 0) << "without self-collision the halves pass through each other";
    EXPECT_EQ(0, worst[1]);
}

TEST_F(PhysicsKitClothTest, GravityOffAccelerationAndForceAtAPosition)
{
    const Grid grid(4, 1.0f, 2.0f);
    Receiver receiver(grid.VertexCount(), (uint32_t)grid.indices.size());
    PhysicsKitCloth* cloth = MakeCloth(grid, receiver, 0);
    ASSERT_NE(nullptr, cloth);
    Step(20);
    EXPECT_NEAR(2.0f, receiver.Position(12).y, 1e-4f); // no gravity: it floats

    EXPECT_TRUE(cloth->isSleeping()); // still for 0.4 s
    cloth->setExternalAcceleration(V(1.0f, 0.0f, 0.0f));
    // The cloth has fallen asleep, and a sleeping cloth is not stepped, so the acceleration would
    // not show without waking it.
    cloth->wakeUp();
    Step(10);
    EXPECT_GT(receiver.Position(0).x, 0.015f); // 0.5 a t^2 = 0.02 m
    // Taken away again so that it does not add to the push measured next.
    cloth->setExternalAcceleration(V(0, 0, 0));

    // A push at the centre moves the centre most and the corners not at all.
    const PhysicsKitVec3 centre = receiver.Position(12), corner = receiver.Position(0);
    cloth->wakeUp();
    // The radius of 0.3 takes in the centre and its four neighbours at 0.25 m; a corner is 0.71 m
    // away.
    cloth->addDirectedForceAtPos(centre, V(0.0f, 1.0f, 0.0f), 0.3f, kVelocityChange);
    Step();
    EXPECT_GT(receiver.Position(12).y - centre.y, receiver.Position(0).y - corner.y);
    // 1 m/s over one step of 0.02 s is at most 2 cm, and the links to slower neighbours hold the
    // centre back, so 5 mm is asked.
    EXPECT_GT(receiver.Position(12).y, centre.y + 0.005f);

    // Refusals keep the old values.
    cloth->setTearFactor(1.0f);
    // A factor of 1 would tear a link at its rest length, so it is refused and the default of 1.5
    // stays.
    EXPECT_EQ(1.5f, cloth->getTearFactor());
    cloth->setStretchingStiffness(0.0f);
    EXPECT_EQ(1.0f, cloth->getStretchingStiffness());
    // A refusal is also reported, not just ignored.
    EXPECT_FALSE(m_Output.messages.empty());
    // Tearing needs a tearable mesh.
    cloth->setFlags(kClothTearable);
    // MakeCloth cooked this mesh without the tearable flag, so the cloth drops kClothTearable from
    // what it was given.
    EXPECT_EQ(0u, cloth->getFlags() & kClothTearable);
}
} // namespace
