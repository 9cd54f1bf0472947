// Physic materials over the main scene's kit materials: what a load and each
// setter hand to the kit, the anisotropy direction, the default material's
// copy in index 0 and the colliders' private copies.
#include "PhysicsTestContext.h"

namespace
{
class PhysicMaterialTest : public PhysicsTest
{
protected:
    // Call this only once the material has a kit material. The expectation records a null but does
    // not return, as gtest's ASSERT macros need a function returning void.
    PhysicsKitMaterial& Kit(const PhysicMaterial& material)
    {
        EXPECT_NE(nullptr, material.GetKitMaterial());
        return *material.GetKitMaterial();
    }
};

TEST_F(PhysicMaterialTest, ALoadClampsTheBouncinessButTheSetterDoesNot)
{
    PhysicMaterial* material = NewMaterial("Bouncy");
    EXPECT_EQ(-1, material->GetMaterialIndex());
    material->SetBounciness(1.5f);
    EXPECT_EQ(nullptr, material->GetKitMaterial()) << "a setter without a kit material only stores";
    // PostLoad creates the kit material and clamps on the way, so the stored 1.5 arrives as 1.
    material->PostLoad(0);
    // Index 0 holds the default material's copy, so a loaded material must get a slot of its own.
    EXPECT_GT(material->GetMaterialIndex(), 2);
    EXPECT_EQ(material->GetKitMaterial(), GetDynamicsScene()->getMaterialFromIndex(material->GetMaterialIndex()));
    EXPECT_FLOAT_EQ(1.0f, Kit(*material).getRestitution());
    // The same 1.5 now passes through unclamped, which shows that the limit belongs to loading and
    // not to the kit value.
    material->SetBounciness(1.5f);
    EXPECT_FLOAT_EQ(1.5f, Kit(*material).getRestitution());
}

TEST_F(PhysicMaterialTest, EachSetterReachesItsKitValue)
{
    PhysicMaterial* material = NewMaterial("All");
    material->PostLoad(0);
    // Each friction value is different, so a setter wired to the wrong kit value shows up. The
    // setters ending in 2 feed the kit's V values.
    material->SetDynamicFriction(0.11f);
    material->SetStaticFriction(0.22f);
    material->SetDynamicFriction2(0.33f);
    material->SetStaticFriction2(0.44f);
    material->SetFrictionCombine(1);
    material->SetBounceCombine(2);
    const PhysicsKitMaterial& kit = Kit(*material);
    EXPECT_FLOAT_EQ(0.11f, kit.getDynamicFriction());
    EXPECT_FLOAT_EQ(0.22f, kit.getStaticFriction());
    EXPECT_FLOAT_EQ(0.33f, kit.getDynamicFrictionV());
    EXPECT_FLOAT_EQ(0.44f, kit.getStaticFrictionV());
    EXPECT_EQ(1, kit.getFrictionCombineMode());
    EXPECT_EQ(2, kit.getRestitutionCombineMode());
    EXPECT_FLOAT_EQ(0.11f, material->GetDynamicFriction());
}

TEST_F(PhysicMaterialTest, AShortFrictionDirectionSwitchesAnisotropyOff)
{
    struct Case
    {
        Vector3f direction;
        bool anisotropic;
        PhysicsKitVec3 kitDirection;
    };
    // A length of 0.05 counts as no direction, while longer ones are normalised: (3, 0, 4) has
    // length 5 and becomes (0.6, 0, 0.8). The zero vector comes last, so it must clear the flag
    // and direction left by the row before.
    const Case cases[] = {{Vector3f(0, 0.05f, 0), false, PhysicsKitVec3{0, 0, 0}},
                          {Vector3f(0, 2, 0), true, PhysicsKitVec3{0, 1, 0}},
                          {Vector3f(3, 0, 4), true, PhysicsKitVec3{0.6f, 0, 0.8f}},
                          {Vector3f(0, 0, 0), false, PhysicsKitVec3{0, 0, 0}}};
    PhysicMaterial* material = NewMaterial("Grain");
    material->PostLoad(0);
    for (const Case& c : cases)
    {
        // The trace shows only y, so a 0 in a failure message can mean either of the last two
        // rows.
        SCOPED_TRACE(c.direction.y);
        material->SetFrictionDirection2(c.direction);
        const PhysicsKitMaterial& kit = Kit(*material);
        EXPECT_EQ(c.anisotropic, (kit.getFlags() & kMaterialAnisotropic) != 0);
        EXPECT_FLOAT_EQ(c.kitDirection.x, kit.getDirOfAnisotropy().x);
        EXPECT_FLOAT_EQ(c.kitDirection.y, kit.getDirOfAnisotropy().y);
        EXPECT_FLOAT_EQ(c.kitDirection.z, kit.getDirOfAnisotropy().z);
    }
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialRefreshesIndexZeroOnlyFromTheRefreshingSetters)
{
    PhysicMaterial* material = NewMaterial("Default");
    material->PostLoad(0);
    m_Manager->SetDefaultMaterial(material);
    // Applying copies the material's values into index 0; 0.4 is the static friction a new
    // material starts with.
    m_Manager->ApplyDefaultMaterial();
    EXPECT_FLOAT_EQ(0.4f, KitMaterial(0).staticFriction);

    // The friction setters reach the material's own kit material at once but leave the copy in
    // index 0 outdated.
    material->SetStaticFriction(0.9f);
    EXPECT_FLOAT_EQ(0.9f, Kit(*material).getStaticFriction());
    EXPECT_FLOAT_EQ(0.4f, KitMaterial(0).staticFriction) << "not refreshing";
    material->SetDynamicFriction(0.8f);
    EXPECT_FLOAT_EQ(0.4f, KitMaterial(0).dynamicFriction) << "not refreshing";

    // Bounciness refreshes the whole copy, not just its own value, so the 0.9 and 0.8 held back
    // above arrive together with the 0.3.
    material->SetBounciness(0.3f);
    EXPECT_FLOAT_EQ(0.9f, KitMaterial(0).staticFriction);
    EXPECT_FLOAT_EQ(0.8f, KitMaterial(0).dynamicFriction);
    EXPECT_FLOAT_EQ(0.3f, KitMaterial(0).restitution);
    material->SetFrictionDirection2(Vector3f(0, 0, 5));
    EXPECT_NE(0u, KitMaterial(0).flags & kMaterialAnisotropic);

    // Another material's setters leave index 0 alone.
    PhysicMaterial* other = NewMaterial("Other");
    // Loaded first, so that the setter has a live kit material to write to and could reach index 0
    // if it did not check for the default.
    other->PostLoad(0);
    other->SetBounciness(0.9f);
    EXPECT_FLOAT_EQ(0.3f, KitMaterial(0).restitution);
}

TEST_F(PhysicMaterialTest, ACollidersPrivateCopyIsMadeOnceAndNamedAfterItsSource)
{
    PhysicMaterial* ice = NewMaterial("Ice");
    // Ice is never loaded, so these setters only store and the copy has to be made from the
    // fields, not from a kit material.
    ice->SetDynamicFriction(0.02f);
    ice->SetFrictionCombine(1);
    ice->SetFrictionDirection2(Vector3f(1, 0, 0));
    // Just a number serving as owner id; no collider exists in this test.
    const int collider = 4242;
    PhysicMaterial* copy = Keep(PhysicMaterial::GetInstantiatedMaterial(ice, collider));
    ASSERT_NE(ice, copy);
    EXPECT_STREQ("Ice (Instance)", copy->GetName());
    EXPECT_EQ(collider, copy->GetOwner());
    EXPECT_FLOAT_EQ(0.02f, copy->GetDynamicFriction());
    EXPECT_EQ(1, copy->GetFrictionCombine());
    EXPECT_FLOAT_EQ(1.0f, copy->GetFrictionDirection2().x);
    EXPECT_FLOAT_EQ(0.02f, Kit(*copy).getDynamicFriction()) << "post-loaded into the kit";
    // Passing the copy back with the same owner returns it unchanged, so repeated access by one
    // collider does not pile up instances.
    EXPECT_EQ(copy, PhysicMaterial::GetInstantiatedMaterial(copy, collider)) << "the second call";

    // Without a source the result is still a new owned material, with default values and a name
    // built from "Default".
    PhysicMaterial* fresh = Keep(PhysicMaterial::GetInstantiatedMaterial(nullptr, collider));
    EXPECT_STREQ("Default (Instance)", fresh->GetName());
    EXPECT_FLOAT_EQ(0.4f, fresh->GetDynamicFriction());
    EXPECT_EQ(collider, fresh->GetOwner());
    EXPECT_NE(nullptr, fresh->GetKitMaterial());
}

TEST_F(PhysicMaterialTest, TheTransferIsTheEightFieldsAndDestructionReleasesTheKitMaterial)
{
    PhysicMaterial* source = NewMaterial("Source");
    source->SetDynamicFriction(0.1f);
    source->SetStaticFriction(0.2f);
    // Stored above 1 on purpose: the copy's restitution of 1 below shows that the clamp happens
    // when it is loaded.
    source->SetBounciness(1.5f);
    source->SetFrictionCombine(2);
    source->SetBounceCombine(3);
    source->SetFrictionDirection2(Vector3f(0, 2, 0));
    source->SetDynamicFriction2(0.6f);
    source->SetStaticFriction2(0.7f);
    // The eight fields follow m_Name. The vectors are compared entry by entry, so adding,
    // renaming, retyping or reordering a field fails here.
    const std::vector<std::string> layout = {"m_Name string 8001",          "dynamicFriction float 800",
                                             "staticFriction float 800",  "bounciness float 800",
                                             "frictionCombine int 0",     "bounceCombine int 0",
                                             "frictionDirection2 Vector3f 200000", "dynamicFriction2 float 0",
                                             "staticFriction2 float 0"};
    EXPECT_EQ(layout, FieldLayout(*source));
    // Starts without a name, so "Source" can only come from the bytes read.
    PhysicMaterial* copy = NewMaterial("");
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*source)));
    copy->PostLoad(0);
    EXPECT_STREQ("Source", copy->GetName());
    EXPECT_FLOAT_EQ(1.0f, Kit(*copy).getRestitution());
    EXPECT_FLOAT_EQ(0.7f, Kit(*copy).getStaticFrictionV());
    EXPECT_EQ(3, Kit(*copy).getRestitutionCombineMode());

    // The source was never loaded here, so the drop by one can only be the copy's kit material.
    const int count = GetDynamicsScene()->getNbMaterials();
    // Removes the copy from the list before it is destroyed. This relies on it being the last
    // object created, so create nothing after it.
    m_Objects.pop_back();
    Object::DestroyLocked(copy);
    EXPECT_EQ(count - 1, GetDynamicsScene()->getNbMaterials());
}
} // namespace
