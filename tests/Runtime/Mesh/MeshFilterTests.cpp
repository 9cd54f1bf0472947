/*
 * Checks how a mesh filter passes its mesh on to the renderer and the particle emitter beside it.
 * The filter reaches both through the functions in GetMeshComponentEntries, which the fixture
 * replaces with recorders: one map remembers the mesh of each component and one list the calls in
 * order. Setting a mesh, adding a component, loading and instantiating all end in those calls.
 * Tests clear the list just before the step they look at, as creating and preparing objects can
 * add calls of its own.
 */
#include "MeshTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Mesh/MeshComponentEntries.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/GameCode/PrimitiveCreation.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Support/ObjectBytes.h"

#include <map>
#include <string>
#include <vector>

using Orrex::Component;
using Orrex::GameObject;

namespace
{
// The renderer and emitter entries, recorded: each component's mesh and the
// calls made.
std::map<Component*, int>& MeshesOf()
{
    // Lives until the program ends and is shared by the tests, so SetUp has to empty it. The list
    // of calls below works the same way.
    static std::map<Component*, int> meshes;
    return meshes;
}
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
PPtr<Mesh> GetMesh(Component& component)
{
    // A component not seen before gets an entry of 0 here, so it counts as having no mesh yet
    // until a setter records one.
    return PPtr<Mesh>(MeshesOf()[&component]);
}
void SetRendererMesh(Component& renderer, PPtr<Mesh> mesh)
{
    Calls().push_back("renderer " + std::to_string(mesh.GetInstanceID()));
    MeshesOf()[&renderer] = mesh.GetInstanceID();
}
void SetEmitterMesh(Component& emitter, PPtr<Mesh> mesh)
{
    Calls().push_back("emitter " + std::to_string(mesh.GetInstanceID()));
    MeshesOf()[&emitter] = mesh.GetInstanceID();
}

// Puts the recorders in place for one test and takes them out again, and owns the game objects the
// test creates.
class MeshFilterTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // The order is get and set for the renderer, then get and set for the emitter. One getter
        // serves both, since the map is keyed by component.
        GetMeshComponentEntries() = {&GetMesh, &SetRendererMesh, &GetMesh, &SetEmitterMesh};
        // The keys are addresses, and a new component may get the address of one destroyed by an
        // earlier test and would then seem to have its mesh.
        MeshesOf().clear();
        Calls().clear();
    }
    void TearDown() override
    {
        // The game objects go first, while the recorders are still in place and before the base
        // class tears down.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        // An empty table, so that later tests do not call into these recorders.
        GetMeshComponentEntries() = MeshComponentEntries();
        MeshTest::TearDown();
    }

    GameObject& NewGameObject(std::initializer_list<const char*> components)
    {
        std::vector<const char*> names(components);
        // CreateGameObject is given a bare array, and the null marks its end.
        names.push_back(nullptr);
        GameObject& gameObject = CreateGameObject("Filtered", names.data());
        m_GameObjects.push_back(&gameObject);
        return gameObject;
    }
    // The result is dereferenced without a check, so the game object must have been created with a
    // MeshFilter.
    static MeshFilter& FilterOf(GameObject& gameObject)
    {
        return *static_cast<MeshFilter*>(gameObject.QueryComponent(ClassID::MeshFilter));
    }
    static std::string Id(const Object& object) { return std::to_string(object.GetInstanceID()); }

    std::vector<GameObject*> m_GameObjects;
};
} // namespace

// Setting the same mesh twice makes four calls, renderer before emitter each time: SetSharedMesh
// does not compare with what the components hold.
TEST_F(MeshFilterTest, SharedMeshGoesToTheRendererAndTheEmitterEveryTime)
{
    GameObject& gameObject = NewGameObject({"Transform", "MeshFilter", "MeshRenderer", "MeshParticleEmitter"});
    Mesh& mesh = NewQuad();
    Calls().clear();
    MeshFilter& filter = FilterOf(gameObject);
    filter.SetSharedMesh(&mesh);
    filter.SetSharedMesh(&mesh);
    EXPECT_EQ(mesh.GetInstanceID(), filter.GetSharedMesh().GetInstanceID());
    EXPECT_EQ((std::vector<std::string>{"renderer " + Id(mesh), "emitter " + Id(mesh), "renderer " + Id(mesh),
                                         "emitter " + Id(mesh)}),
              Calls());
    // Assigning hands it only to those that lack it.
    Calls().clear();
    // Asks the getter first. Both components already report this mesh, so no setter is called.
    filter.AssignMeshToRenderer();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MeshFilterTest, WithoutARendererOnlyTheFilterAndEmitterChange)
{
    GameObject& gameObject = NewGameObject({"Transform", "MeshFilter"});
    Mesh& mesh = NewQuad();
    Calls().clear();
    FilterOf(gameObject).SetSharedMesh(&mesh);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(mesh.GetInstanceID(), FilterOf(gameObject).GetSharedMesh().GetInstanceID());
    // Empty entries leave the component kind alone.
    GetMeshComponentEntries() = MeshComponentEntries();
    AddComponent(gameObject, ClassID::MeshRenderer, nullptr, nullptr);
    EXPECT_TRUE(Calls().empty());
}

// Adding a component makes the filter assign its mesh again. The second addition reports the
// emitter alone, because by then the renderer already holds the mesh.
TEST_F(MeshFilterTest, AComponentAddedLaterReceivesTheMesh)
{
    GameObject& gameObject = NewGameObject({"Transform", "MeshFilter"});
    Mesh& mesh = NewQuad();
    FilterOf(gameObject).SetSharedMesh(&mesh);
    Calls().clear();
    AddComponent(gameObject, ClassID::MeshRenderer, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"renderer " + Id(mesh)}, Calls());
    Calls().clear();
    AddComponent(gameObject, ClassID::MeshParticleEmitter, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"emitter " + Id(mesh)}, Calls());
}

// The first request copies the shared mesh, names the copy after it, makes the filter its owner
// and sets it as the filter's mesh, which passes it to the renderer. The original is no longer the
// filter's mesh after that.
TEST_F(MeshFilterTest, InstantiatedMeshBecomesTheFiltersMesh)
{
    GameObject& gameObject = NewGameObject({"Transform", "MeshFilter", "MeshRenderer"});
    Mesh& rock = NewQuad("Rock");
    MeshFilter& filter = FilterOf(gameObject);
    filter.SetSharedMesh(&rock);
    Calls().clear();
    Mesh* copy = Track(filter.GetInstantiatedMesh());
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Rock Instance", copy->GetName());
    EXPECT_EQ(filter.GetInstanceID(), copy->GetOwner());
    EXPECT_EQ(copy->GetInstanceID(), filter.GetSharedMesh().GetInstanceID());
    EXPECT_EQ(std::vector<std::string>{"renderer " + Id(*copy)}, Calls());
    // Asked again, the same copy.
    EXPECT_EQ(copy, filter.GetInstantiatedMesh());
    EXPECT_EQ(1u, Calls().size());
}

// Data stored under the field's old name or the pointer's old type has to keep loading, so the
// test looks up both conversions beside the present layout.
TEST_F(MeshFilterTest, StoredAsItsMeshWithOldNamesRenamed)
{
    GameObject& gameObject = NewGameObject({"Transform", "MeshFilter"});
    std::vector<std::string> layout = FieldLayout(FilterOf(gameObject));
    ASSERT_EQ(2u, layout.size());
    EXPECT_EQ("m_GameObject PPtr<GameObject> 10041", layout[0]);
    EXPECT_EQ("m_Mesh PPtr<Mesh> 800", layout[1]);

    const FieldNameConversions& fields = GetFieldNameConversions();
    auto renamed = fields.find(ClassAndFieldName("MeshFilter", "m_Mesh"));
    ASSERT_NE(fields.end(), renamed);
    EXPECT_EQ(1u, renamed->second.count("m_LodMesh"));
    bool typeRenamed = false;
    const TypeNameConversions& types = GetTypeNameConversions();
    // One old type name can have several new ones, so the loop goes on as long as the key stays
    // the same.
    for (auto it = types.find("PPtr<LodMesh>"); it != types.end() && it->first == "PPtr<LodMesh>"; ++it)
        typeRenamed = typeRenamed || it->second == "PPtr<Mesh>";
    EXPECT_TRUE(typeRenamed);
}

TEST_F(MeshFilterTest, LoadingAssignsTheStoredMesh)
{
    GameObject& gameObject = NewGameObject({"Transform", "MeshFilter", "MeshRenderer"});
    Mesh& mesh = NewQuad();
    MeshFilter& filter = FilterOf(gameObject);
    std::vector<uint8_t> bytes = WriteObjectBytes(filter);
    // The stored pointer is the last field: an instance ID without a file.
    const std::vector<uint8_t> id = Int32Bytes(mesh.GetInstanceID());
    // The pointer takes up the last eight bytes. The ID replaces the first four, and the other
    // four keep the value written for the filter without a mesh.
    std::copy(id.begin(), id.end(), bytes.end() - 8);
    ASSERT_TRUE(ReadObjectBytes(filter, bytes));
    Calls().clear();
    // Reading only fills in the field. It is PostLoad that passes the mesh on, which is why the
    // calls are cleared between the two.
    filter.PostLoad(0);
    EXPECT_EQ(std::vector<std::string>{"renderer " + Id(mesh)}, Calls());
}

TEST_F(MeshFilterTest, PrimitivesSetTheirMeshThroughTheFilter)
{
    Mesh& mesh = NewQuad();
    GameObject& gameObject = NewGameObject({"Transform", "MeshFilter"});
    // The setter is a function pointer that is called on the next line, so a missing one has to
    // end the test here.
    ASSERT_NE(nullptr, GetPrimitiveComponentSetters().setSharedMesh);
    GetPrimitiveComponentSetters().setSharedMesh(FilterOf(gameObject), mesh.GetInstanceID());
    EXPECT_EQ(mesh.GetInstanceID(), FilterOf(gameObject).GetSharedMesh().GetInstanceID());
}
