// Renderer components: the lightmap index, registration in the scene
// through the update pass, materials and subset indices, the rendering
// transform of static batches, bounds with non-uniform scale, the
// light-probe position and the stored form.

#include "OffscreenCameraTestContext.h"
#include "RendererTestContext.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <cmath>
#include <limits>

using GameObjectTestContext::Deliveries;
using GameObjectTestContext::Received;

// Byte 255 means no lightmap and reads back as -1. Of the values outside the byte, only -1 is a
// quiet way to ask for that: 300 and -2 end up as 255 too, but with an error. 254 is kept as it
// is, yet the renderer still does not count as lightmapped.
TEST_F(RendererTest, TheLightmapIndexKeepsOneByteAndRefusesLargerValues)
{
    BoxRenderer& renderer = NewBoxRenderer("r");
    struct Case
    {
        int set;
        int stored;
        bool logged;
        bool lightmapped;
    } const kCases[] = {{300, 255, true, false}, {-1, 255, false, false}, {254, 254, false, false},
                        {3, 3, false, true},     {-2, 255, true, false}, {0, 0, false, true}};
    for (const Case& c : kCases)
    {
        // A fresh capture for each case, so the count covers this one call and not the errors of
        // earlier rows.
        LogCapture log;
        renderer.SetLightmapIndex(c.set);
        SCOPED_TRACE(c.set);
        EXPECT_EQ(c.stored, renderer.GetLightmapIndexByte());
        // Only the byte 255 is turned into -1; 254 comes back as 254.
        EXPECT_EQ(c.stored == 255 ? -1 : c.stored, renderer.GetLightmapIndex());
        EXPECT_EQ(c.lightmapped, renderer.IsLightmapped());
        EXPECT_EQ(c.logged ? 1u : 0u, log.CountContaining("Lightmap index must be less than 256"));
        if (c.logged)
        {
            EXPECT_EQ("Runtime/Camera/BaseRenderer", log.Entries()[0].file);
        }
    }
}

TEST_F(RendererTest, RegistrationWaitsForTheUpdatePassAndHappensOnce)
{
    BoxRenderer& renderer = NewBoxRenderer("r");
    // Loading only puts the renderer in the update list. The handle stays -1 until the pass gives
    // it a node.
    EXPECT_EQ(-1, renderer.GetSceneHandle());
    EXPECT_TRUE(renderer.IsInUpdateList());
    // Off and on again before the pass: one node.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(0, renderer.GetSceneHandle());
    EXPECT_EQ(1, GetScene().GetNodeCount());
    EXPECT_FALSE(renderer.IsInUpdateList());
    // Now the renderer already has a node, so this pair removes it and queues the renderer again.
    // The pass must end with one node, not two.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(1, GetScene().GetNodeCount());
    EXPECT_EQ(&renderer, GetScene().GetNode(renderer.GetSceneHandle()).renderer);

    // An inactive game object keeps its enabled renderer out until it is
    // active again and the next pass runs.
    Orrex::GameObject& hidden = NewGameObject("hidden");
    // Deactivated before the renderer is added, so the renderer is loaded on an object that is
    // already inactive.
    hidden.Deactivate(Orrex::kDeactivateByScript);
    BoxRenderer& inactive = NewBoxRenderer(hidden);
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(-1, inactive.GetSceneHandle());
    hidden.Activate();
    // Activating queues the renderer just as loading does, so the handle changes only after the
    // next pass.
    EXPECT_EQ(-1, inactive.GetSceneHandle());
    Renderer::UpdateAllRenderers();
    // Handle 1, because the first renderer still holds slot 0.
    EXPECT_EQ(1, inactive.GetSceneHandle());

    // Deactivating removes the node at once.
    hidden.Deactivate(Orrex::kDeactivateByScript);
    // No update pass runs in between: adding a node waits for the pass, removing it does not.
    EXPECT_EQ(-1, inactive.GetSceneHandle());
    EXPECT_EQ(1, GetScene().GetNodeCount());
}

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialCount)
{
    BoxRenderer& renderer = NewBoxRenderer("r");
    renderer.SetMaterialCount(3);
    // Setting one entry on a renderer without subset indices fills in the rest with their own
    // positions, so 0, 1, 2 becomes 0, 9, 2.
    renderer.SetSubsetIndex(1, 9);
    EXPECT_EQ((std::vector<uint32_t>{0, 9, 2}), renderer.GetSubsetIndices());
    EXPECT_EQ(9, renderer.GetSubsetIndex(1));

    BoxRenderer& batched = NewBoxRenderer("b");
    batched.SetMaterialCount(2);
    batched.SetSubsetIndex(0, 5);
    batched.SetSubsetIndex(1, 7);
    // Growing from two to four slots keeps the 5 and 7 already set and gives the new slots their
    // own positions, 2 and 3.
    batched.SetMaterialCount(4);
    EXPECT_EQ((std::vector<uint32_t>{5, 7, 2, 3}), batched.GetSubsetIndices());
    EXPECT_EQ(4, batched.GetMaterialCount());
    // The added material slots hold null references until someone assigns them.
    EXPECT_EQ(PPtr<Material>(), batched.GetMaterial(3));
    // Without subset indices a subset is its material's index.
    EXPECT_EQ(2, NewBoxRenderer("plain").GetSubsetIndex(2));
}

TEST_F(RendererTest, TheRenderersOwnMaterialCopyIsMadeOnceAndStored)
{
    BoxRenderer& renderer = NewBoxRenderer("r");
    Material* shared = static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    renderer.SetMaterial(0, shared);
    // Puts a copy of the shared material into slot 0 and returns it, so changes to the copy leave
    // the shared material alone.
    Material* instance = renderer.InstantiateMaterialAt(0, true);
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(shared, instance);
    EXPECT_EQ(PPtr<Material>(instance), renderer.GetMaterial(0));
    // The slot already holds this renderer's own copy, so the second call returns it instead of
    // copying the copy.
    EXPECT_EQ(instance, renderer.InstantiateMaterialAt(0, true));
    // The copy is an object separate from the shared material, so the test destroys both.
    Object::DestroyLocked(instance);
    Object::DestroyLocked(shared);
}

TEST_F(RendererTest, InstantiatingPastTheEndGrowsTheListAroundACopyOfTheDefaultMaterial)
{
    // "Default-Diffuse.mat" stands in the built-in resources under its file ID.
    LoadBuiltinResources();
    // The instance ID is worked out from the resource path and the file ID, so that a material
    // created under it is the one the built-in lookup finds. The assertion below checks this
    // before the test relies on it.
    const int defaultID =
        GetPersistentManager()->GetInstanceIDFromPathAndFileID(GetDefaultResourceStore().GetPath(), 10302);
    Material* defaultMaterial = static_cast<Material*>(
        Object::CreateByClassID(ClassID::Material, defaultID, kMemBaseObject, kCreateObjectDefault));
    // The name of the copy is built from this one, with " (Instance)" added, which is how the test
    // tells that the default material was the source.
    defaultMaterial->SetName("Default-Diffuse");
    ASSERT_EQ(defaultMaterial, GetBuiltinResource<Material>("Default-Diffuse.mat"));

    BoxRenderer& renderer = NewBoxRenderer("r");
    Material* shared = static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    renderer.SetMaterial(0, shared);
    // One slot to start with, so asking for slot 3 has to add slots 1, 2 and 3.
    ASSERT_EQ(1, renderer.GetMaterialCount());
    Material* instance = renderer.InstantiateMaterialAt(3, true);
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(defaultMaterial, instance);
    EXPECT_STREQ("Default-Diffuse (Instance)", instance->GetName());
    // The copy records its owner as the renderer's instance ID, not as a pointer.
    EXPECT_EQ(renderer.GetInstanceID(), instance->GetOwnerRenderer());
    ASSERT_EQ(4, renderer.GetMaterialCount());
    EXPECT_EQ(PPtr<Material>(shared), renderer.GetMaterial(0));
    // Only the requested slot gets a material. The slots added on the way to it stay null.
    EXPECT_EQ(PPtr<Material>(), renderer.GetMaterial(1));
    EXPECT_EQ(PPtr<Material>(), renderer.GetMaterial(2));
    EXPECT_EQ(PPtr<Material>(instance), renderer.GetMaterial(3));
    // The slot now holds the renderer's own material, so asking again keeps it.
    EXPECT_EQ(instance, renderer.InstantiateMaterialAt(3, true));
    EXPECT_EQ(4, renderer.GetMaterialCount());

    Object::DestroyLocked(instance);
    Object::DestroyLocked(shared);
    // The test created the default material itself, so it also has to destroy it.
    Object::DestroyLocked(defaultMaterial);
}

TEST_F(OffscreenCameraTest, TheBuiltInDiffuseShaderComesFromTheResourcesFile)
{
    LoadBuiltinResources();
    Shader* diffuse = GetBuiltinResource<Shader>("Normal-Diffuse.shader");
    ASSERT_NE(nullptr, diffuse);
    // The lookup goes by the file name, "Normal-Diffuse.shader", while the shader reports the name
    // it declares, "Diffuse".
    EXPECT_EQ(std::string("Diffuse"), diffuse->GetName());
    EXPECT_TRUE(diffuse->IsSupported());
    // The properties are checked through a material made from the shader, since HasProperty is
    // asked of a material.
    Material* material = Material::CreateMaterial(*diffuse, 0);
    EXPECT_TRUE(material->HasProperty(FastPropertyName("_Color")));
    EXPECT_TRUE(material->HasProperty(FastPropertyName("_MainTex")));
    // Only the material belongs to the test. The shader came from the built-in resources and stays
    // loaded.
    Object::DestroyLocked(material);
}

TEST_F(RendererTest, AStaticBatchDrawsWithItsRootOrTheIdentityTransform)
{
    // The identity transform is shared by renderers and has to exist before a batch can fall back
    // to it; the cleanup call at the end of the test is its counterpart.
    InitRendererIdentityTransform();
    BoxRenderer& renderer = NewBoxRenderer("r");
    Transform& own = TransformOf(*renderer.GetGameObjectPtr());
    // Without a batch root the renderer draws with the transform of its own game object.
    EXPECT_EQ(&own, renderer.GetRenderingTransform());
    Orrex::GameObject& root = NewGameObject("root");
    renderer.SetStaticBatchRoot(&TransformOf(root));
    // Both the root and a subset index are in place before the transform is asked for again, as on
    // a renderer that is part of a batch.
    renderer.SetSubsetIndex(0, 4);
    EXPECT_EQ(&TransformOf(root), renderer.GetRenderingTransform());
    CleanupRendererIdentityTransform();
}

TEST_F(RendererTest, AStaticBatchWhoseRootWasDestroyedDrawsWithTheIdentityTransform)
{
    InitRendererIdentityTransform();
    BoxRenderer& orphan = NewBoxRenderer("orphan");
    Orrex::GameObject& gone = NewGameObject("gone");
    orphan.SetStaticBatchRoot(&TransformOf(gone));
    orphan.SetSubsetIndex(0, 1);
    // Destroys the root while the renderer still refers to it. The renderer must then pick the
    // shared identity transform, neither its own transform nor a dangling pointer.
    DestroyGameObjectHierarchy(gone);
    EXPECT_EQ(GetRendererIdentityTransform(), orphan.GetRenderingTransform());
    // The matrix has to agree with the chosen transform, so it is the identity too.
    EXPECT_TRUE(orphan.GetLocalToWorldMatrix().IsIdentity(1e-6f));
    CleanupRendererIdentityTransform();
}

TEST_F(RendererTest, NonUniformScaleMovesIntoTheLocalBoundsAndTheWorldBoundsCoverTheObject)
{
    BoxRenderer& renderer = NewBoxRenderer("r");
    Transform& transform = TransformOf(*renderer.GetGameObjectPtr());
    transform.SetPosition(Vector3f(10, 0, 0));
    // The box has extent 1 on each axis, so the scaled extents are 2, 3 and 4. As the scale
    // differs between axes it goes into the local bounds, and the matrix keeps only the position.
    transform.SetLocalScale(Vector3f(2, 3, 4));
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(Vector3f(10, 0, 0), info.worldAABB.m_Center);
    EXPECT_EQ(Vector3f(2, 3, 4), info.worldAABB.m_Extent);
    EXPECT_EQ(Vector3f(2, 3, 4), info.localAABB.m_Extent);
    EXPECT_FLOAT_EQ(1.0f, info.worldMatrix.Get(0, 0)); // no scale left in the matrix
    EXPECT_FLOAT_EQ(10.0f, info.worldMatrix.Get(0, 3));
    // The scale has moved into the bounds, which leaves nothing for the inverse scale to undo.
    EXPECT_FLOAT_EQ(1.0f, info.invScale);

    // Changing the materials refreshes the bounds, still scaled.
    renderer.SetMaterialCount(2);
    // UpdateLocalAABB writes the unscaled box again, so the scale has to be applied after each
    // refresh; otherwise the extent here would be 1, 1, 1.
    EXPECT_EQ(Vector3f(2, 3, 4), renderer.GetTransformInfo().worldAABB.m_Extent);

    // The same factor on all axes is the other case: the world extent is 1 * 2 = 2 and the inverse
    // scale is 1 / 2 = 0.5.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    const TransformInfo& uniform = renderer.GetTransformInfo();
    EXPECT_EQ(Vector3f(2, 2, 2), uniform.worldAABB.m_Extent);
    EXPECT_FLOAT_EQ(0.5f, uniform.invScale);
}

TEST_F(RendererTest, TheLightProbePositionFallsBackToTheBoundsAndToTheOriginForNaN)
{
    BoxRenderer& renderer = NewBoxRenderer("r");
    // Set before the bounds are first asked for. The object stands at the origin, so the centre of
    // the box is also its world position.
    renderer.box = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    EXPECT_EQ(Vector3f(1, 2, 3), renderer.GetLightProbeSamplePosition());
    renderer.box = AABB(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0), Vector3f(1, 1, 1));
    // The box is a plain field, so the renderer cannot notice the assignment. Without this call it
    // could go on using the bounds it has already computed.
    renderer.MarkBoundsChanged();
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetLightProbeSamplePosition());
    Orrex::GameObject& anchor = NewGameObject("anchor");
    TransformOf(anchor).SetPosition(Vector3f(7, 8, 9));
    // An anchor comes before the bounds: its position is used although the box still holds NaN.
    renderer.SetLightProbeAnchor(&TransformOf(anchor));
    EXPECT_EQ(Vector3f(7, 8, 9), renderer.GetLightProbeSamplePosition());
}

TEST_F(RendererTest, PropertyBlocksAreCopiedAndCleared)
{
    BoxRenderer& renderer = NewBoxRenderer("r");
    MaterialPropertyBlock block;
    block.AddFloat(FastPropertyName("_Shininess"), 0.25f);
    renderer.SetPropertyBlock(block);
    // Emptying the caller's block after handing it over shows that the renderer holds a copy,
    // which keeps its one property.
    block.Clear();
    ASSERT_NE(nullptr, renderer.GetCustomProperties());
    EXPECT_EQ(1u, renderer.GetCustomProperties()->GetProperties().size());
    renderer.ClearPropertyBlock();
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    // After clearing there is no block at all, so this call creates an empty one. The next line
    // checks that a further call returns that same block and that GetCustomProperties now sees it.
    EXPECT_TRUE(renderer.GetOrCreatePropertyBlock().IsEmpty());
    EXPECT_EQ(&renderer.GetOrCreatePropertyBlock(), renderer.GetCustomProperties());
}

TEST_F(RendererTest, TheStoredFormListsTheFieldsInOrder)
{
    // Numbers are little-endian: 0000803f is 1.0f and 0000003f is 0.5f. Each reference takes eight
    // bytes, all zero when null. In the second row, cast shadows is 0 and the lightmap index is 7,
    // as set below, while enabled and receive shadows keep the 1 they have after Reset.
    const char kStored[] = "00000000 00000000" // m_GameObject
                           "01 00 01 07"       // enabled, cast, receive shadows, lightmap index
                           "0000803f 0000803f 00000000 0000003f" // tiling and offset
                           "01000000 00000000 00000000"          // one material, a null reference
                           "01000000 05000000"                   // subset indices [5]
                           "00000000 00000000"                   // static batch root
                           "00000000"                            // light probes, aligned
                           "00000000 00000000";                  // light probe anchor
    // With no game object the first reference is written as null; a real object would put its own
    // ID into the bytes.
    BoxRenderer& renderer = NewLooseBoxRenderer();
    renderer.SetCastShadows(false);
    renderer.SetLightmapIndex(7);
    renderer.SetLightmapTilingOffset(Vector4f(1, 1, 0, 0.5f));
    renderer.SetSubsetIndex(0, 5);
    const std::string written = WriteObjectHex(renderer);
    // Passing the expected text through FromHex and ToHex drops its spacing, so both sides have
    // the same form.
    EXPECT_EQ(ToHex(FromHex(kStored)), written);

    // Reading into a second renderer shows that the values come from the bytes and not from state
    // left in the first.
    BoxRenderer& read = NewLooseBoxRenderer();
    ASSERT_TRUE(ReadObjectHex(read, written));
    EXPECT_FALSE(read.GetCastShadows());
    EXPECT_EQ(7, read.GetLightmapIndex());
    EXPECT_EQ((std::vector<uint32_t>{5}), read.GetSubsetIndices());
    EXPECT_FLOAT_EQ(0.5f, read.GetLightmapTilingOffset().w);
}
