/*
 * Checks what CreatePrimitive builds for each primitive type: the name, the ordered components,
 * and the mesh and material it hands to the component setters. Those setters are shared state, so
 * the tests that need them install recording functions, create primitives, and then put default
 * setters back. The recorders leave their arguments in globals, which the tests compare with the
 * IDs of the built-in assets.
 */
#include "tests/Runtime/Player/EngineTestContext.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/PrimitiveCreation.h"
#include "Support/LogCapture.h"

#include <vector>

using Orrex::GameObject;

namespace
{
class PrimitiveCreationTest : public EngineTest
{
};

// Counts game objects by collecting their IDs, so that a test can notice an object left behind by
// a call that returned null.
int GameObjectCount()
{
    vector_labeled<int> ids;
    return Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
}

TEST_F(PrimitiveCreationTest, EachTypeGetsItsNameColliderAndComponentOrder)
{
    struct Case
    {
        int type;
        const char* name;
        int colliderClassID;
    };
    const Case cases[] = {
        {kPrimitiveSphere, "Sphere", ClassID::SphereCollider},   {kPrimitiveCapsule, "Capsule", ClassID::CapsuleCollider},
        {kPrimitiveCylinder, "Cylinder", ClassID::CapsuleCollider}, {kPrimitiveCube, "Cube", ClassID::BoxCollider},
        {kPrimitivePlane, "Plane", ClassID::MeshCollider},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* primitive = CreatePrimitive(c.type);
        ASSERT_NE(primitive, nullptr);
        EXPECT_STREQ(primitive->GetName(), c.name);
        EXPECT_TRUE(primitive->IsActive());
        // The lists are compared as a whole, so a missing, extra or reordered component fails. The
        // cylinder expects the capsule's collider class.
        const std::vector<int> expected = {ClassID::Transform, ClassID::MeshFilter, c.colliderClassID,
                                           ClassID::MeshRenderer};
        std::vector<int> classes;
        for (int i = 0; i < primitive->GetComponentCount(); ++i)
            classes.push_back(primitive->GetComponentClassIDAtIndex(i));
        EXPECT_EQ(classes, expected);
    }
}

TEST_F(PrimitiveCreationTest, TypesOutsideTheTableCreateNothing)
{
    // Counted before the calls, because a null result alone would not show that no object was
    // created on the way.
    const int before = GameObjectCount();
    EXPECT_EQ(CreatePrimitive(5), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    EXPECT_EQ(GameObjectCount(), before);
}

// Written by the recorders below. The starting -1 means that no setter ran, which differs from the
// 0 passed for a missing asset.
Orrex::Component* g_MeshFilter = nullptr;
int g_Mesh = -1;
int g_Material = -1;
void RecordMesh(Orrex::Component& filter, int mesh)
{
    g_MeshFilter = &filter;
    g_Mesh = mesh;
}
void RecordMaterial(Orrex::Component&, int material, int index)
{
    // A material set at an index other than 0 is stored as -2, which matches no expected value and
    // so fails the test.
    g_Material = index == 0 ? material : -2;
}

TEST_F(PrimitiveCreationTest, EachTypeTakesItsBuiltinMeshAndTheDefaultMaterial)
{
    const char* const kResources = "Library/orrex default resources";
    const int kDefaultDiffuse = 10302;
    struct Case
    {
        int type;
        int meshFileID;
    };
    // The cylinder has a mesh of its own, though its collider is a capsule's.
    const Case cases[] = {
        {kPrimitiveSphere, 10207}, {kPrimitiveCapsule, 10208}, {kPrimitiveCylinder, 10206},
        {kPrimitiveCube, 10202},   {kPrimitivePlane, 10209},
    };
    // The built-in assets, already in memory under their file's IDs.
    Object::CreateByClassID(ClassID::Material, ID(kResources, kDefaultDiffuse), kMemBaseObject, kCreateObjectDefault);
    for (const Case& c : cases)
        Object::CreateByClassID(ClassID::Mesh, ID(kResources, c.meshFileID), kMemBaseObject, kCreateObjectDefault);
    // This is a reference to the setters CreatePrimitive uses, so the assignments take effect for
    // the calls that follow.
    PrimitiveComponentSetters& setters = GetPrimitiveComponentSetters();
    setters.setSharedMesh = &RecordMesh;
    setters.setMaterial = &RecordMaterial;
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Cleared for each case, so that values recorded for the previous primitive cannot satisfy
        // the checks.
        g_MeshFilter = nullptr;
        g_Mesh = -1;
        g_Material = -1;
        GameObject* primitive = CreatePrimitive(c.type);
        ASSERT_NE(primitive, nullptr);
        EXPECT_EQ(g_MeshFilter, primitive->QueryComponent(ClassID::MeshFilter));
        EXPECT_EQ(g_Mesh, ID(kResources, c.meshFileID));
        EXPECT_EQ(g_Material, ID(kResources, kDefaultDiffuse));
    }
    setters = PrimitiveComponentSetters();
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(PrimitiveCreationTest, MissingBuiltinMeshAndMaterialLeaveEmptyReferences)
{
    // The resource file exists but has no objects, so looking up either asset fails.
    Build({"{\"name\": \"orrex default resources\", \"objects\": []}"});
    PrimitiveComponentSetters& setters = GetPrimitiveComponentSetters();
    setters.setSharedMesh = &RecordMesh;
    setters.setMaterial = &RecordMaterial;
    LogCapture log;
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    // Restored before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the recorders installed.
    setters = PrimitiveComponentSetters();

    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(g_MeshFilter, cube->QueryComponent(ClassID::MeshFilter));
    // An ID of 0 shows that the setter was called with an empty reference; an uncalled one would
    // leave -1 or an ID from an earlier test.
    EXPECT_EQ(g_Mesh, 0);
    EXPECT_EQ(g_Material, 0);
    EXPECT_TRUE(log.Contains("The resource Cube.fbx could not be loaded from the resource file!"));
    EXPECT_TRUE(log.Contains("The resource Default-Diffuse.mat could not be loaded from the resource file!"));
}
} // namespace
