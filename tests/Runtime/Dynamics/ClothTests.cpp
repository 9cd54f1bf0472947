// The cloth base and InteractiveCloth on the real kit: the settings' ranges
// and logs, mesh preparation (welding, seams, normals, room for tearing),
// pausing and the cloth generator, and the interactive cloth's rebuilds,
// tearing, pressure, attachments and render update.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Misc/EngineServices.h"

#include <cmath>
#include <cstring>

using Orrex::GameObject;

namespace
{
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

    InteractiveCloth& NewCloth(Mesh& mesh, const Vector3f& position = Vector3f(0, 2, 0))
    {
        GameObject& object = NewObject("Sheet", position);
        InteractiveCloth& cloth = AddTo<InteractiveCloth>(object);
        cloth.SetMesh(&mesh);
        return cloth;
    }
};

TEST_F(ClothTest, SettingsClampLogAndStoreTheLeastValueTheKitAccepts)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(4, 1.0f));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    LogCapture log;
    cloth.SetDamping(1.5f);
    EXPECT_TRUE(log.Contains("value must be smaller than or equal to 1"));
    EXPECT_EQ(1.0f, cloth.GetDamping());
    EXPECT_NE(0u, cloth.GetKitCloth()->getFlags() & kClothDamping);
    log.Clear();
    cloth.SetDamping(-1.0f);
    EXPECT_TRUE(log.Contains("value must be greater than or equal to 0"));
    EXPECT_EQ(0.0f, cloth.GetDamping());
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFlags() & kClothDamping);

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
    ASSERT_EQ(40000u, mesh.GetVertexCount());
    GameObject& object = NewObject("Big", Vector3f(0, 0, 0));
    InteractiveCloth& cloth = AddTo<InteractiveCloth>(object);
    LogCapture log;
    cloth.SetTearFactor(1.0f);
    cloth.SetMesh(&mesh);
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_TRUE(log.Contains("Cloth mesh has too many vertices to tear (40000, at most 32768)"));
    // Not tearable, it is made.
    cloth.SetTearFactor(0.0f);
    cloth.SetMesh(nullptr);
    cloth.SetMesh(&mesh);
    EXPECT_NE(nullptr, cloth.GetKitCloth());
}

TEST_F(ClothTest, PausingCountsReasonsAndSetsTheStaticFlagsWhilePaused)
{
    InteractiveCloth& cloth = NewCloth(NewGridMesh(4, 1.0f));
    PhysicsKitCloth* kit = cloth.GetKitCloth();
    ASSERT_NE(nullptr, kit);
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
    FixedStep();
    for (int i = 0; i < 3; ++i)
        expected.Get();
    EXPECT_EQ(expected.Get(), GetClothRandom().Get());

    GetClothRandom().SetSeed(99);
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
    GameObject& holderObject = NewObject("Holder", Vector3f(0, 0, -0.375f));
    BoxCollider& holder = AddTo<BoxCollider>(holderObject);
    holder.SetSize(Vector3f(2.0f, 0.1f, 0.04f));
    GameObject& pullerObject = NewObject("Puller", Vector3f(0, 0, 0.375f));
    BoxCollider& puller = AddTo<BoxCollider>(pullerObject);
    puller.SetSize(Vector3f(2.0f, 0.1f, 0.04f));
    Rigidbody& body = AddTo<Rigidbody>(pullerObject);
    body.SetIsKinematic(true);
    cloth.AttachToCollider(&holder, false, false);
    cloth.AttachToCollider(&puller, false, false);
    ASSERT_EQ(8u, cloth.GetKitCloth()->getAttachedParticleCount());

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
    bool namesNew = false;
    for (uint32_t i = 0; i < cloth.GetRenderIndexCount(); ++i)
        namesNew = namesNew || cloth.GetDrawIndices()[i] >= 16;
    EXPECT_TRUE(namesNew);
    // New render vertices take their parent's UVs.
    const uint16_t parent = cloth.GetParentIndices()[16];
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
