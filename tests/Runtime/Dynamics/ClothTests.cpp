// The cloth base and InteractiveCloth on the real kit: the settings' ranges
// and logs, mesh preparation (welding, seams, normals, room for tearing),
// pausing and the cloth generator, and the interactive cloth's rebuilds,
// tearing, pressure, attachments and render update.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/posix/SystemInfo.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/EngineHooks/EngineServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

using Orrex::GameObject;

namespace
{
// Adds level grid meshes and cloths to the physics fixture. A test makes a mesh, passes it to
// NewCloth, which has the kit cloth built, and then steps with FixedStep; the kit cloth is null if
// the build was refused.
class ClothTest : public PhysicsTest
{
protected:
    // The scripts' FixedUpdate pass, then the physics step.
    void FixedStep(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            m_Manager->FixedUpdate();
        }
    }

    Mesh& NewMesh()
    {
        return *Keep(static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault)));
    }

    // n x n quads over size x size metres, level, normals up, UVs (x, z).
    Mesh& NewGridMesh(int n, float size, bool normals = true)
    {
        // Vertices run row by row in z, n + 1 to a row, so n = 4 gives 25 vertices and 4 * 4 * 6 =
        // 96 indices. Vertex 0 is the corner at -size / 2 in x and z, and the last vertex is the
        // opposite corner; several tests pick vertices by these numbers.
        std::vector<Vector3f> positions, up;
        std::vector<Vector2f> uvs;
        std::vector<uint32_t> indices;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
            {
                positions.push_back(Vector3f(size * ((float)i / n - 0.5f), 0.0f, size * ((float)j / n - 0.5f)));
                up.push_back(Vector3f(0, 1, 0));
                uvs.push_back(Vector2f((float)i / n, (float)j / n));
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                // a and b lie on one row, c and d on the next. For n = 4 the first quad is 0, 1,
                // 5, 6 and gives the triangles (0, 5, 1) and (1, 5, 6), which both face up, as the
                // normals do.
                const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        Mesh& mesh = NewMesh();
        mesh.SetVertices(positions.data(), (uint32_t)positions.size());
        EXPECT_TRUE(mesh.ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0, 0));
        if (normals)
            mesh.SetNormals(up.data(), (uint32_t)up.size());
        mesh.SetUV(0, uvs.data(), (uint32_t)uvs.size());
        return mesh;
    }

    // The component is added without a mesh, and SetMesh then builds the kit cloth. A setting that
    // the first build must already see has to be given between the two steps, so such a test makes
    // its cloth by hand.
    InteractiveCloth& NewCloth(Mesh& mesh, const Vector3f& position = Vector3f(0, 2, 0))
    {
        GameObject& object = NewObject("Sheet", position);
        InteractiveCloth& cloth = AddTo<InteractiveCloth>(object);
        cloth.SetMesh(&mesh);
        return cloth;
    }
};

// Damping and pressure may be 0 and are clamped to their range; thickness, stretching stiffness
// and density must be above 0 and store 0.00001 instead. Either way the setter logs a message and
// the getter returns the stored value, not the one passed in.
TEST_F(ClothTest, SettingsClampLogAndStoreTheLeastValueTheKitAccepts)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(4, 1.0f));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    LogCapture log;
    cloth.SetDamping(1.5f);
    EXPECT_TRUE(log.Contains("value must be smaller than or equal to 1"));
    EXPECT_EQ(1.0f, cloth.GetDamping());
    // The kit's damping flag follows the value: set at 1, gone at 0.
    EXPECT_NE(0u, cloth.GetKitCloth()->getFlags() & kClothDamping);
    log.Clear();
    cloth.SetDamping(-1.0f);
    EXPECT_TRUE(log.Contains("value must be greater than or equal to 0"));
    EXPECT_EQ(0.0f, cloth.GetDamping());
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFlags() & kClothDamping);

    // Member function pointers let one loop check two settings with the same rule. The log is
    // cleared for each, or the message of the first would also satisfy the second.
    struct Case
    {
        const char* name;
        void (Orrex::Cloth::*set)(float);
        float (Orrex::Cloth::*get)() const;
    };
    const Case cases[] = {{"thickness", &Orrex::Cloth::SetThickness, &Orrex::Cloth::GetThickness},
                          {"stretching", &Orrex::Cloth::SetStretchingStiffness, &Orrex::Cloth::GetStretchingStiffness}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        (cloth.*c.set)(0.0f);
        EXPECT_TRUE(log.Contains("value must be greater than 0"));
        EXPECT_EQ(0.00001f, (cloth.*c.get)());
    }
    EXPECT_FLOAT_EQ(0.00001f, cloth.GetKitCloth()->getThickness());
    EXPECT_FLOAT_EQ(0.00001f, cloth.GetKitCloth()->getStretchingStiffness());
    log.Clear();
    cloth.SetDensity(0.0f);
    EXPECT_TRUE(log.Contains("value must be greater than 0"));
    EXPECT_EQ(0.00001f, cloth.GetDensity());
    log.Clear();
    cloth.SetPressure(-1.0f);
    EXPECT_TRUE(log.Contains("value must be greater than or equal to 0"));
    EXPECT_EQ(0.0f, cloth.GetPressure());
}

TEST_F(ClothTest, AChangedSettingWakesTheClothAtTheNextFixedStepUnlessPaused)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(4, 1.0f));
    PhysicsKitCloth* kit = cloth.GetKitCloth();
    ASSERT_NE(nullptr, kit);
    kit->putToSleep();
    // The setter does not wake a sleeping kit cloth itself; that is left to the next fixed step. A
    // paused cloth is passed over there, as waking it would restart the simulation that the pause
    // has stopped.
    cloth.SetFriction(0.3f);
    EXPECT_TRUE(kit->isSleeping());
    FixedStep();
    EXPECT_FALSE(kit->isSleeping());

    cloth.SetRendererVisible(true); // paused
    EXPECT_TRUE(kit->isSleeping());
    cloth.SetFriction(0.4f);
    FixedStep();
    EXPECT_TRUE(kit->isSleeping());
}

TEST_F(ClothTest, MeshPreparationWeldsKeepsSeamsAndMakesRoom)
{
    // 24 vertices, per-face UVs: welded to 8, the render side keeps its own.
    InteractiveCloth& cube = NewCloth(NewCubeMesh(1.0f, true));
    ASSERT_NE(nullptr, cube.GetKitCloth());
    // A cube has 8 corners but 4 vertices on each of 6 faces, 24, to keep the UVs of each face.
    // The remap has one entry for each render vertex, naming its simulation vertex; the 36 indices
    // are 6 faces * 2 triangles * 3.
    EXPECT_EQ(8u, cube.GetProcessedVertexCount());
    EXPECT_EQ(24u, cube.GetRenderVertexCount());
    EXPECT_EQ(24u, cube.GetWeldRemap().size());
    EXPECT_EQ(36u, cube.GetRenderIndexCount());
    EXPECT_EQ(8u, cube.GetKitCloth()->getNumberOfParticles());

    // The same cube without UVs renders from the simulation arrays.
    LogCapture log;
    InteractiveCloth& plain = NewCloth(NewCubeMesh(1.0f, false));
    ASSERT_NE(nullptr, plain.GetKitCloth());
    EXPECT_TRUE(plain.GetWeldRemap().empty());
    EXPECT_EQ(8u, plain.GetRenderVertexCount());
    // With no seams to keep there is no remap, and drawing reads the simulation array itself,
    // hence the same pointer.
    EXPECT_EQ(plain.GetVertices().data(), plain.GetDrawPositions());
    // No normals: logged, zero normals, simulated all the same.
    EXPECT_TRUE(log.Contains("Cloth simulation requires normals!"));
    for (uint32_t i = 0; i < plain.GetNormalCount(); ++i)
        EXPECT_EQ(0.0f, plain.GetNormals()[i].x * plain.GetNormals()[i].x + plain.GetNormals()[i].y * plain.GetNormals()[i].y);
    const float before = plain.GetVertices()[0].y;
    FixedStep(5);
    EXPECT_LT(plain.GetVertices()[0].y, before);

    // Tear capacity 2: room for twice the vertices and their parents.
    InteractiveCloth& sheet = NewCloth(NewGridMesh(4, 1.0f));
    sheet.SetTearFactor(1.0f);
    // The arrays are sized for what tearing may add, 25 * 2 = 50, while the normal count tells the
    // vertices in use, still 25 before a tear.
    EXPECT_EQ(50u, sheet.GetVertices().size());
    EXPECT_EQ(50u, sheet.GetParentIndices().size());
    EXPECT_EQ(25u, sheet.GetNormalCount());
    // Positions in world space.
    EXPECT_NEAR(2.0f, sheet.GetVertices()[0].y, 1e-5f);
}

TEST_F(ClothTest, ATearableMeshPastWhatSixteenBitIndicesCanSplitIsNotMade)
{
    // 200 x 199 quads: 40,000 welded vertices.
    Mesh& mesh = NewGridMesh(199, 20.0f);
    // 199 quads a side make 200 * 200 = 40,000 vertices. Tearing may double the count, and 16-bit
    // indices can name 65,536 vertices, so the limit is 65,536 / 2 = 32,768; without tearing,
    // 40,000 fit.
    ASSERT_EQ(40000u, mesh.GetVertexCount());
    GameObject& object = NewObject("Big", Vector3f(0, 0, 0));
    InteractiveCloth& cloth = AddTo<InteractiveCloth>(object);
    LogCapture log;
    // Given before the mesh, so the first build already has to leave room for tearing.
    cloth.SetTearFactor(1.0f);
    cloth.SetMesh(&mesh);
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_TRUE(log.Contains("Cloth mesh has too many vertices to tear (40000, at most 32768)"));
    // Not tearable, it is made.
    cloth.SetTearFactor(0.0f);
    // The mesh is taken away and given again so that the cloth is built anew with the tear factor
    // at 0.
    cloth.SetMesh(nullptr);
    cloth.SetMesh(&mesh);
    EXPECT_NE(nullptr, cloth.GetKitCloth());
}

TEST_F(ClothTest, PausingCountsReasonsAndSetsTheStaticFlagsWhilePaused)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(4, 1.0f));
    PhysicsKitCloth* kit = cloth.GetKitCloth();
    ASSERT_NE(nullptr, kit);
    // Pauses are counted, not switched: the invisible renderer and the disabled component each add
    // one. Ending one of them leaves the cloth asleep; it wakes and loses the two flags when the
    // last reason goes.
    cloth.SetRendererVisible(true); // the renderer went invisible
    cloth.SetEnabled(false);
    EXPECT_EQ(2, cloth.GetPauseCount());
    EXPECT_TRUE(kit->isSleeping());
    EXPECT_EQ((uint32_t)(kClothStatic | kClothDisableCollision),
              kit->getFlags() & (kClothStatic | kClothDisableCollision));
    cloth.SetEnabled(true);
    EXPECT_TRUE(kit->isSleeping());
    cloth.SetRendererVisible(false);
    EXPECT_FALSE(kit->isSleeping());
    EXPECT_EQ(0u, kit->getFlags() & (kClothStatic | kClothDisableCollision));
}

TEST_F(ClothTest, TheClothGeneratorAdvancesThreeTimesAFixedStepAndReseedsWithOne)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(2, 1.0f));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    GetClothRandom().SetSeed(7);
    Rand expected(7);
    // One step draws three numbers from the cloth generator, so after three draws the copy with
    // the same seed must give the same fourth number. The comparison itself draws one from each.
    FixedStep();
    for (int i = 0; i < 3; ++i)
        expected.Get();
    EXPECT_EQ(expected.Get(), GetClothRandom().Get());

    GetClothRandom().SetSeed(99);
    // The seed 99 must leave no trace: reseeding starts the sequence of seed 1 whatever came
    // before.
    ReseedLevelGenerators();
    Rand one(1);
    EXPECT_EQ(one.Get(), GetClothRandom().Get());
}

TEST_F(ClothTest, TearFactorDensityAndPressureRebuildOnlyWhenTheyMust)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(4, 1.0f));
    PhysicsKitCloth* first = cloth.GetKitCloth();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->getFlags() & kClothTearable);
    EXPECT_EQ(25u, cloth.GetVertices().size());

    // Going from 0 to 1 makes the cloth tearable, which changes its flag and doubles the room for
    // vertices, so it has to be built again. The kit is given the factor plus one: 1 becomes 2.
    cloth.SetTearFactor(1.0f);
    PhysicsKitCloth* tearable = cloth.GetKitCloth();
    ASSERT_NE(nullptr, tearable);
    EXPECT_NE(0u, tearable->getFlags() & kClothTearable);
    EXPECT_EQ(50u, cloth.GetVertices().size());
    EXPECT_EQ(2.0f, tearable->getTearFactor());

    // Still tearable: the kit cloth stays and takes the new factor + 1.
    cloth.SetTearFactor(2.0f);
    EXPECT_EQ(tearable, cloth.GetKitCloth());
    EXPECT_EQ(3.0f, tearable->getTearFactor());

    cloth.SetDensity(1.0f); // what the kit cloth has
    EXPECT_EQ(tearable, cloth.GetKitCloth());
    // The kit cloth is asked for again after this, since a rebuild may have replaced the one held
    // before.
    cloth.SetDensity(2.0f);
    EXPECT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(2.0f, cloth.GetKitCloth()->getDensity());
}

TEST_F(ClothTest, ATornClothKeepsPressureOffAndItsRenderSideGrows)
{
    // Held along one edge by a box; a body pulls the other edge away.
    Mesh& mesh = NewGridMesh(3, 0.75f);
    InteractiveCloth& cloth = NewCloth(mesh, Vector3f(0, 0, 0));
    cloth.SetTearFactor(0.5f);
    cloth.SetUseGravity(false);
    cloth.SetThickness(0.02f);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // The grid's rows lie 0.25 apart, the outer ones at z -0.375 and 0.375. Each box is 0.04 deep
    // around one outer row, so it takes that row's 4 vertices and leaves the next row alone: 8
    // together.
    GameObject& holderObject = NewObject("Holder", Vector3f(0, 0, -0.375f));
    BoxCollider& holder = AddTo<BoxCollider>(holderObject);
    holder.SetSize(Vector3f(2.0f, 0.1f, 0.04f));
    GameObject& pullerObject = NewObject("Puller", Vector3f(0, 0, 0.375f));
    BoxCollider& puller = AddTo<BoxCollider>(pullerObject);
    puller.SetSize(Vector3f(2.0f, 0.1f, 0.04f));
    Rigidbody& body = AddTo<Rigidbody>(pullerObject);
    // Kinematic, so the cloth's pull cannot hold the body back.
    body.SetIsKinematic(true);
    cloth.AttachToCollider(&holder, false, false);
    cloth.AttachToCollider(&puller, false, false);
    ASSERT_EQ(8u, cloth.GetKitCloth()->getAttachedParticleCount());

    // The puller goes 0.03 m further each step, up to 40 * 0.03 = 1.2 m; the loop ends at the
    // first tear.
    for (int step = 0; step < 40 && !cloth.IsTeared(); ++step)
    {
        body.MovePosition(Vector3f(0, 0, 0.375f + 0.03f * (float)(step + 1)));
        FixedStep();
    }
    ASSERT_TRUE(cloth.IsTeared());
    cloth.SetPressure(1.0f);
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFlags() & kClothPressure);

    // The grid has no seams: the render side is the simulation side, and
    // its count follows the kit's.
    const uint32_t kitVertices = cloth.GetKitVertexCount();
    EXPECT_GT(kitVertices, 16u);
    cloth.UpdateRenderData();
    EXPECT_EQ(kitVertices, cloth.GetRenderVertexCount());
    EXPECT_EQ(kitVertices, cloth.GetProcessedVertexCount());
    // Tearing adds vertices after the first 16 (4 * 4), so an index of 16 or more shows that
    // triangles have moved to the new ones. UpdateRenderData must run before this, as it brings
    // the drawn counts up to the kit's.
    bool namesNew = false;
    for (uint32_t i = 0; i < cloth.GetRenderIndexCount(); ++i)
        namesNew = namesNew || cloth.GetDrawIndices()[i] >= 16;
    EXPECT_TRUE(namesNew);
    // New render vertices take their parent's UVs.
    const uint16_t parent = cloth.GetParentIndices()[16];
    // Vertex 16 is the first one added; its parent entry names the vertex it was split from.
    EXPECT_EQ(cloth.GetRenderUV0()[parent].x, cloth.GetRenderUV0()[16].x);
    EXPECT_EQ(cloth.GetRenderUV0()[parent].y, cloth.GetRenderUV0()[16].y);
}

TEST_F(ClothTest, ScriptAttachmentsEndWithTheKitClothAndStoredOnesAreRemade)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(4, 1.0f), Vector3f(0, 2, 0));
    cloth.SetThickness(0.02f);
    GameObject& holderObject = NewObject("Holder", Vector3f(0, 2, -0.5f));
    BoxCollider& holder = AddTo<BoxCollider>(holderObject);
    holder.SetSize(Vector3f(2.0f, 0.1f, 0.04f));
    cloth.AttachToCollider(&holder, false, false);
    EXPECT_EQ(5u, cloth.GetKitCloth()->getAttachedParticleCount());
    // A new mesh means a new kit cloth, and the attachment made through AttachToCollider is gone
    // with the old one. An entry in the attached colliders' list is applied when the cloth is
    // built: the box at z -0.5 takes the 5 vertices of the grid's edge again.
    cloth.SetMesh(&NewGridMesh(4, 1.0f));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(0u, cloth.GetKitCloth()->getAttachedParticleCount());

    ClothAttachment stored;
    stored.m_Collider = &holder;
    cloth.GetAttachedColliders().push_back(stored);
    cloth.SetMesh(&NewGridMesh(4, 1.0f));
    EXPECT_EQ(5u, cloth.GetKitCloth()->getAttachedParticleCount());
    cloth.DetachFromCollider(&holder);
    EXPECT_EQ(0u, cloth.GetKitCloth()->getAttachedParticleCount());
}

TEST_F(ClothTest, ACubeWithSeamsDrawsEachRenderVertexAtItsWeldedVertex)
{
    InteractiveCloth& cube = NewCloth(NewCubeMesh(1.0f, true));
    ASSERT_NE(nullptr, cube.GetKitCloth());
    FixedStep();
    // Copies the simulated positions out through the remap, so the 24 drawn vertices follow the 8
    // simulated ones. The memcmp below asks for equal bits, which a plain copy gives.
    cube.UpdateRenderData();
    // Render positions follow their simulation vertices.
    for (uint32_t i = 0; i < cube.GetRenderVertexCount(); ++i)
    {
        const Vector3f& drawn = cube.GetDrawPositions()[i];
        const Vector3f& simulated = cube.GetVertices()[cube.GetWeldRemap()[i]];
        EXPECT_EQ(0, std::memcmp(&drawn, &simulated, sizeof(drawn))) << i;
    }
}
} // namespace

namespace
{
// A skinned cloth on a grid mesh: the renderer's cloth pass is played by the
// test, which hands over skinned vertices (position and normal, 24 bytes a
// vertex) and reads the write-back from the same buffer.
class SkinnedClothTest : public ClothTest
{
protected:
    void SetUp() override
    {
        ClothTest::SetUp();
        CreateJobScheduler(4);
        GetTimeManager().SetCaptureFramerate(50);
        GetTimeManager().Update();
    }
    void TearDown() override
    {
        SetClothJobsInline(false);
        GetTimeManager().SetCaptureFramerate(0);
        ClothTest::TearDown();
    }

    SkinnedCloth& NewSkinnedCloth(Mesh& mesh, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // The renderer gets its mesh before the cloth is added, as the cloth takes its mesh from
        // the renderer and is built at once. m_Renderer points at the renderer made last.
        GameObject& object = NewObject("Skin", position);
        SkinnedMeshRenderer& renderer = AddTo<SkinnedMeshRenderer>(object);
        renderer.SetMesh(&mesh);
        m_Renderer = &renderer;
        SkinnedCloth& cloth = AddTo<SkinnedCloth>(object);
        return cloth;
    }

    // The skin as the renderer would hand it over: the mesh's own vertices.
    void HandOverSkin(SkinnedCloth& cloth, const Mesh& mesh)
    {
        // Six floats a vertex: 0 to 2 the position, 3 to 5 the normal, so index 4 is the normal's
        // y and the normal points up. The buffer is a member because UpdateCloth later writes the
        // simulated vertices into it; it must stay in place between the two calls.
        const uint32_t n = mesh.GetVertexCount();
        m_Skin.assign((size_t)n * 6, 0.0f);
        std::vector<Vector3f> positions(n);
        mesh.GetVertices(positions.data());
        for (uint32_t i = 0; i < n; ++i)
        {
            std::memcpy(&m_Skin[(size_t)i * 6], &positions[i], 12);
            m_Skin[(size_t)i * 6 + 4] = 1.0f;
        }
        cloth.SetSkinnedVertices(m_Skin.data(), m_Skin.data() + 3, nullptr, 24);
    }

    void Frame()
    {
        // The late behaviour pass moves the cloth's fade and root motion on by one frame, so the
        // time must be advanced before it. A whole cloth frame is Frame, then the skin, then the
        // manager's UpdateCloth.
        GetTimeManager().Update();
        GetLateBehaviourManager().Update();
    }

    SkinnedMeshRenderer* m_Renderer = nullptr;
    std::vector<float> m_Skin;
};

TEST_F(SkinnedClothTest, CoefficientsStartAtTheirDefaultsAndTakeOnlyTheRightCount)
{
    Mesh& mesh = NewGridMesh(3, 0.75f);
    SkinnedCloth& cloth = NewSkinnedCloth(mesh);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(static_cast<SkinnedMeshCloth*>(&cloth), m_Renderer->GetCloth());
    ASSERT_EQ(16u, cloth.GetCoefficients().size());
    const ClothConstrainCoefficients& c = cloth.GetCoefficients()[5];
    EXPECT_EQ(0.05f, c.maxDistance);
    EXPECT_EQ(0.0f, c.maxDistanceBias);
    EXPECT_EQ(0.5f, c.collisionSphereRadius);
    EXPECT_EQ(0.0f, c.collisionSphereDistance);

    LogCapture log;
    std::vector<ClothConstrainCoefficients> wrong(15);
    EXPECT_FALSE(cloth.SetCoefficients(wrong.data(), wrong.size()));
    EXPECT_TRUE(log.Contains("Number of coefficients must match number of vertices!"));
    EXPECT_EQ(0.05f, cloth.GetCoefficients()[0].maxDistance);

    // A mesh with more vertices: existing entries kept, new ones default.
    std::vector<ClothConstrainCoefficients> right(16);
    right[0].maxDistance = 0.3f;
    ASSERT_TRUE(cloth.SetCoefficients(right.data(), right.size()));
    Mesh& bigger = NewGridMesh(4, 1.0f);
    // The renderer's new mesh takes effect in the cloth when the next skin is handed over; that
    // call rebuilds it and grows the coefficients from 16 to 25, so entry 24 is one of the new
    // ones.
    m_Renderer->SetMesh(&bigger);
    HandOverSkin(cloth, bigger);
    ASSERT_EQ(25u, cloth.GetCoefficients().size());
    EXPECT_EQ(0.3f, cloth.GetCoefficients()[0].maxDistance);
    EXPECT_EQ(0.05f, cloth.GetCoefficients()[24].maxDistance);
}

TEST_F(SkinnedClothTest, ASkinAfterAFailedRebuildIsNotHandedOver)
{
    Mesh& mesh = NewGridMesh(3, 0.75f);
    SkinnedCloth& cloth = NewSkinnedCloth(mesh);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // Four points and no triangles: nothing to cook.
    const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    Mesh& flat = NewMesh();
    flat.SetVertices(points, 4);
    m_Renderer->SetMesh(&flat);
    LogCapture log;
    // The rebuild happens inside this call and fails for want of triangles, leaving no kit cloth.
    // The buffer must then not be kept for writing, since there is no simulation result to put
    // into it.
    HandOverSkin(cloth, flat);
    EXPECT_TRUE(log.Contains("Failed cooking cloth"));
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    // The skin stays as it was handed over: nothing is written back.
    m_Manager->UpdateCloth();
    EXPECT_EQ(1.0f, m_Skin[3 * 6 + 0]);
}

TEST_F(SkinnedClothTest, EnablingFadesTheKitsMaxDistanceInAndFadingOutDisables)
{
    Mesh& mesh = NewGridMesh(3, 0.75f);
    SkinnedCloth& cloth = NewSkinnedCloth(mesh);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    EXPECT_EQ(0.0f, cloth.GetCurrentWeight());
    // Each 0.02 s frame adds 0.2, so the fade-in takes five frames, or 0.1 s. The weight scales
    // the kit's copy of the max distance and leaves the stored value alone: in frame 2 it is 0.4
    // and the kit gets 0.05 * 0.4 = 0.02.
    for (int frame = 1; frame <= 5; ++frame)
    {
        Frame();
        SCOPED_TRACE(frame);
        EXPECT_NEAR(0.2f * (float)frame, cloth.GetCurrentWeight(), 1e-4f);
        // The script sees the stored values, the kit the weighted ones.
        EXPECT_EQ(0.05f, cloth.GetCoefficients()[3].maxDistance);
        // The kit's coefficients are four floats a vertex with the max distance first, so 3 * 4 is
        // vertex 3.
        EXPECT_NEAR(0.05f * cloth.GetCurrentWeight(), cloth.GetKitCloth()->GetConstrainCoefficients()[3 * 4], 1e-6f);
    }
    EXPECT_FLOAT_EQ(1.0f, cloth.GetCurrentWeight());

    // Even with a fade time of 0 the cloth stays enabled until the next frame, where the weight
    // reaches 0; it is then disabled and the renderer lets go of it.
    cloth.SetEnabledFading(false, 0.0f);
    EXPECT_TRUE(cloth.GetEnabled());
    Frame();
    EXPECT_EQ(0.0f, cloth.GetCurrentWeight());
    EXPECT_FALSE(cloth.GetEnabled());
    EXPECT_EQ(nullptr, m_Renderer->GetCloth());
}

TEST_F(SkinnedClothTest, ARootStandingStillAddsNoAcceleration)
{
    Mesh& mesh = NewGridMesh(3, 0.75f);
    SkinnedCloth& cloth = NewSkinnedCloth(mesh);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    cloth.SetExternalAcceleration(Vector3f(0, 0, 1));
    Transform& root = GameObjectTestContext::TransformOf(*cloth.GetGameObjectPtr());
    // The root moves 0.1 m in one 0.02 s frame, 5 m/s. In the next it stops, a change of 5 m/s in
    // 0.02 s, which gives the 250 expected below. After one more frame speed and change are both
    // 0, and the set acceleration of (0, 0, 1) is what remains.
    root.SetPosition(Vector3f(0.1f, 0, 0)); // moved: v = -5 m/s for one frame
    Frame();
    EXPECT_NE(0.0f, cloth.GetKitCloth()->getExternalAcceleration().x);
    Frame(); // stopped: only the acceleration term acts
    EXPECT_NEAR(250.0f, cloth.GetKitCloth()->getExternalAcceleration().x, 1e-2f);
    Frame(); // two frames still
    const PhysicsKitVec3 a = cloth.GetKitCloth()->getExternalAcceleration();
    EXPECT_EQ(0.0f, a.x);
    EXPECT_EQ(0.0f, a.y);
    EXPECT_EQ(1.0f, a.z);
}

TEST_F(SkinnedClothTest, TheWriteBackIsInTheRootsSpaceAndJobsMatchInlineSteps)
{
    // Pinned vertex 0 stays exactly on its skin; the rest hang at most
    // their max distance below, written back turned into the root's frame.
    Mesh& mesh = NewGridMesh(3, 0.75f);
    std::vector<std::vector<float>> results;
    // Inline by choice, on workers, and inline because there is no scheduler.
    for (const char* mode : {"inline", "jobs", "no scheduler"})
    {
        SCOPED_TRACE(mode);
        SetClothJobsInline(std::string(mode) == "inline");
        if (std::string(mode) == "no scheduler")
            DestroyJobScheduler();
        SkinnedCloth& cloth = NewSkinnedCloth(mesh);
        GameObjectTestContext::TransformOf(*cloth.GetGameObjectPtr())
            .SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2.0f));
        std::vector<ClothConstrainCoefficients> coefficients(16);
        for (ClothConstrainCoefficients& c : coefficients)
            c.maxDistance = 0.2f;
        coefficients[0].maxDistance = 0.0f;
        ASSERT_TRUE(cloth.SetCoefficients(coefficients.data(), coefficients.size()));
        for (int frame = 0; frame < 30; ++frame)
        {
            // UpdateCloth writes its result over the skin, so the mesh's vertices are handed over
            // afresh in each frame before it runs.
            Frame();
            HandOverSkin(cloth, mesh);
            m_Manager->UpdateCloth();
        }
        // The kit's world result turned by the inverse root rotation (90
        // degrees about y): a world point (x, y, z) reads (-z, y, x).
        const Vector3f skin0(-0.375f, 0.0f, -0.375f);
        // By that rule (-0.375, 0, -0.375) is written as (0.375, 0, -0.375), which is why the
        // first component is compared with its sign turned.
        EXPECT_NEAR(skin0.z, -m_Skin[0 * 6 + 0], 1e-5f);
        EXPECT_NEAR(skin0.y, m_Skin[0 * 6 + 1], 1e-5f);
        EXPECT_NEAR(skin0.x, m_Skin[0 * 6 + 2], 1e-5f);
        EXPECT_LT(m_Skin[15 * 6 + 1], -0.1f); // a free vertex hangs
        EXPECT_GT(m_Skin[15 * 6 + 1], -0.2f * 1.01f);
        results.push_back(m_Skin);
        DestroyObjectImmediateChecked(cloth.GetGameObjectPtr(), true);
    }
    // The floats are compared exactly, so neither the thread a step runs on nor a missing
    // scheduler may change the arithmetic.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST_F(SkinnedClothTest, SeparateClothScenesSteppedAtOnceMatchScenesSteppedInTurn)
{
    // Six cloths, a cloth scene each, stepped by three workers and the main
    // thread at the same time: nothing their worlds share may change what
    // any of them computes.
    ASSERT_EQ(3, GetJobScheduler()->GetWorkerCount());
    const int kCloths = 6;
    Mesh& mesh = NewGridMesh(8, 1.0f);
    const uint32_t n = mesh.GetVertexCount();
    std::vector<Vector3f> positions(n);
    mesh.GetVertices(positions.data());
    std::vector<std::vector<float>> results[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool inlineJobs = pass == 0;
        SCOPED_TRACE(inlineJobs ? "in turn" : "at once");
        SetClothJobsInline(inlineJobs);
        std::vector<SkinnedCloth*> cloths;
        std::set<PhysicsKitScene*> scenes;
        for (int k = 0; k < kCloths; ++k)
        {
            SkinnedCloth& cloth = NewSkinnedCloth(mesh, Vector3f(2.0f * k, 0.0f, 0.0f));
            // Each cloth gets its own limit, from 0.1 to 0.35, so results swapped between cloths
            // would show.
            std::vector<ClothConstrainCoefficients> coefficients(n);
            for (ClothConstrainCoefficients& c : coefficients)
                c.maxDistance = 0.1f + 0.05f * (float)k;
            coefficients[0].maxDistance = 0.0f;
            ASSERT_TRUE(cloth.SetCoefficients(coefficients.data(), coefficients.size()));
            cloths.push_back(&cloth);
            scenes.insert(cloth.GetKitScene());
        }
        // The set counts different scenes; with fewer than six, two cloths would share one and the
        // test would not compare separate scenes.
        ASSERT_EQ((size_t)kCloths, scenes.size());
        // One buffer for each cloth, since UpdateCloth works on the handed-over pointers of all
        // six.
        std::vector<std::vector<float>> skins(kCloths);
        for (int frame = 0; frame < 30; ++frame)
        {
            Frame();
            // The skin sways, so that no cloth comes to rest.
            const float lift = 0.1f * std::sin(0.3f * (float)frame);
            for (int k = 0; k < kCloths; ++k)
            {
                std::vector<float>& skin = skins[k];
                skin.assign((size_t)n * 6, 0.0f);
                for (uint32_t i = 0; i < n; ++i)
                {
                    std::memcpy(&skin[(size_t)i * 6], &positions[i], 12);
                    skin[(size_t)i * 6 + 1] += lift;
                    skin[(size_t)i * 6 + 4] = 1.0f;
                }
                cloths[k]->SetSkinnedVertices(skin.data(), skin.data() + 3, nullptr, 24);
            }
            m_Manager->UpdateCloth();
        }
        for (int k = 0; k < kCloths; ++k)
        {
            // The far corner hangs below its skin by up to its max distance.
            const float drop = positions[n - 1].y + 0.1f * std::sin(0.3f * 29.0f) - skins[k][(n - 1) * 6 + 1];
            // The last frame is 29, with the skin at 0.1 * sin(8.7), about 0.066. The upper limit
            // is the cloth's own max distance plus 1 percent, for example 0.35 * 1.01 = 0.3535 for
            // the last one.
            EXPECT_GT(drop, 0.05f) << "cloth " << k;
            EXPECT_LT(drop, (0.1f + 0.05f * (float)k) * 1.01f) << "cloth " << k;
        }
        results[pass] = skins;
        for (SkinnedCloth* cloth : cloths)
            DestroyObjectImmediateChecked(cloth->GetGameObjectPtr(), true);
    }
    for (int k = 0; k < kCloths; ++k)
        EXPECT_EQ(results[0][k], results[1][k]) << "cloth " << k;
}

TEST_F(SkinnedClothTest, ClothScenesGoToTheFewestParticles)
{
    const int processors = GetProcessorCount();
    // One slot on a single processor, else four for each with a ceiling of 32: 2 processors give
    // 8, and 8 or more give 32.
    EXPECT_EQ(processors <= 1 ? 1 : std::min(4 * processors, 32), GetClothSceneSlotCount());
    std::vector<PhysicsKitScene*>& slots = GetClothSceneSlots();
    // Three empty slots make the choices below the same whatever the processor count.
    slots.assign(3, nullptr);
    Mesh& mesh = NewGridMesh(3, 0.75f);
    SkinnedCloth& first = NewSkinnedCloth(mesh);
    ASSERT_NE(nullptr, first.GetKitCloth());
    EXPECT_EQ(slots[0], first.GetKitScene());
    // 16 and an empty scene: the second, and no third is made.
    PhysicsKitScene* empty = GetClothScene();
    EXPECT_EQ(slots[1], empty);
    EXPECT_EQ(nullptr, slots[2]);
    SkinnedCloth& second = NewSkinnedCloth(mesh);
    EXPECT_EQ(slots[1], second.GetKitScene());
    // 16 and 16 over two slots: the first.
    slots.resize(2);
    EXPECT_EQ(slots[0], GetClothScene());
    SkinnedCloth& third = NewSkinnedCloth(NewGridMesh(4, 1.0f));
    // The tie went to the first slot, so that one now holds 16 + 25 = 41 particles and the next
    // choice is the second.
    EXPECT_EQ(slots[0], third.GetKitScene());
    EXPECT_EQ(slots[1], GetClothScene()); // 16 + 25 against 16

    // A scene whose cloths are gone is released at the next cloth update.
    DestroyObjectImmediateChecked(second.GetGameObjectPtr(), true);
    m_Manager->UpdateCloth();
    EXPECT_EQ(nullptr, slots[1]);
}
} // namespace
