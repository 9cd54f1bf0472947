// The serialized forms of GameObject and Component, and the repairs their
// consistency checks make after loading.
// Pipeline stands for a component with no fields of its own.
#include "FakePersistentStore.h"
#include "GameObjectTestContext.h"
#include "Support/ObjectBytes.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GameObjectTestContext;
using Orrex::Component;
using Orrex::GameObject;

namespace
{
// The alias gives these tests their own suite name while keeping WorldTest's reset before and
// after each test.
typedef WorldTest GameObjectLoadingTest;

// One entry of the stored component array. The class ID is what the file claims and may differ
// from the class of the object that the instance ID names; the damaged-file tests depend on that.
struct StoredPair
{
    int classID;
    int instanceID;
};

// The stream form of a game object, written out by hand.
std::vector<uint8_t> GameObjectBytes(const std::vector<StoredPair>& pairs, uint32_t layer, const std::string& name,
                                     uint16_t tag, bool active)
{
    // The element count precedes the entries, so an empty list is still written as one zero
    // integer.
    std::vector<uint8_t> bytes = Int32Bytes(int32_t(pairs.size()));
    for (const StoredPair& pair : pairs)
    {
        Append(bytes, Int32Bytes(pair.classID));
        Append(bytes, Int32Bytes(pair.instanceID));
        // A reference takes two integers, and the second is 0 for every object in these tests.
        Append(bytes, Int32Bytes(0));
    }
    Append(bytes, Int32Bytes(int32_t(layer)));
    AppendString(bytes, name);
    // The tag goes out low byte first: 20001 is 0x4E21, giving 0x21 and then 0x4E. The active byte
    // follows directly, with no padding between them.
    bytes.push_back(uint8_t(tag));
    bytes.push_back(uint8_t(tag >> 8));
    bytes.push_back(active ? 1 : 0);
    return bytes;
}

// Skips CreateGameObject, so the result has no Transform and is not in an active list. Its state
// comes from the bytes a test reads into it.
GameObject& NewUnloadedGameObject()
{
    return *static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
}

// The component belongs to no game object until a test reads a link into it or a repair adopts it.
Component& NewLooseComponent(int classID)
{
    return *static_cast<Component*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Gives a loose component the game-object reference a file would.
void ReadGameObjectLink(Component& component, int gameObjectID)
{
    // Only the component's side of the link is set. The game object's array does not list the
    // component, which is the mismatch the repair tests start from.
    std::vector<uint8_t> bytes = Int32Bytes(gameObjectID);
    Append(bytes, Int32Bytes(0));
    ASSERT_TRUE(ReadObjectBytes(component, bytes));
}

TEST_F(GameObjectLoadingTest, GameObjectStreamFormIsVersion3InFieldOrder)
{
    GameObject& gameObject = NewGameObject("Crate");
    Component& box = *AddComponent(gameObject, ClassID::Pipeline, nullptr, nullptr);
    gameObject.SetLayer(9);
    gameObject.SetTag(20001);

    // Each line holds a field's name, type and flags, so a changed order, type or flag fails here
    // even if the bytes happen to stay the same.
    EXPECT_EQ((std::vector<std::string>{"version 3", "m_Component vector 10041", "m_Layer UInt32 0",
                                        "m_Name string 8000", "m_Tag UInt16 0", "m_IsActive UInt8 0"}),
              FieldLayout(gameObject));
    TypeTree root;
    GenerateTypeTree(gameObject, root, 0);
    // The array element is a pair of class ID and reference, so the path goes through the array's
    // data node to reach the second half.
    const TypeTree* pair = FindChildByPath(root, "m_Component.Array.data");
    ASSERT_NE(nullptr, pair);
    EXPECT_STREQ("pair", pair->type.c_str());
    const TypeTree* component = FindChildByPath(root, "m_Component.Array.data.second");
    ASSERT_NE(nullptr, component);
    EXPECT_STREQ("PPtr<Component>", component->type.c_str());

    const int transformID = TransformOf(gameObject).GetInstanceID();
    // The Transform is the first entry because NewGameObject creates it before Pipeline is added.
    EXPECT_EQ(GameObjectBytes({{ClassID::Transform, transformID}, {ClassID::Pipeline, box.GetInstanceID()}}, 9,
                              "Crate", 20001, true),
              WriteObjectBytes(gameObject));

    // A clone copy leaves the component array out.
    EXPECT_EQ((std::vector<std::string>{"version 3", "m_Layer UInt32 0", "m_Name string 8000", "m_Tag UInt16 0",
                                        "m_IsActive UInt8 0"}),
              FieldLayout(gameObject, kCloningCopy));
    // Layer takes 4 bytes, the name 12 (a 4-byte length plus the 5 letters of Crate padded to 8),
    // the tag 2 and the active flag 1, 19 in all.
    EXPECT_EQ(4u + 12u + 2u + 1u, WriteObjectBytes(gameObject, kCloningCopy).size());
}

TEST_F(GameObjectLoadingTest, ReadingKeepsComponentReferencesUnresolvedUntilUse)
{
    GameObject& source = NewGameObject("Source");
    Component& box = *AddComponent(source, ClassID::Pipeline, nullptr, nullptr);

    GameObject& loaded = NewUnloadedGameObject();
    // Layer 31 is the highest one SetLayer accepts, so the read covers the upper edge of the
    // range.
    ASSERT_TRUE(ReadObjectBytes(loaded, GameObjectBytes({{ClassID::Pipeline, box.GetInstanceID()}}, 31, "Loaded", 5, true)));
    EXPECT_EQ(31u, loaded.GetLayer());
    EXPECT_EQ(5u, loaded.GetTag());
    EXPECT_STREQ("Loaded", loaded.GetName());
    EXPECT_TRUE(loaded.IsActive());
    ASSERT_EQ(1, loaded.GetComponentCount());
    // This check has to come before GetComponentAtIndex below, because that call looks the object
    // up and leaves the reference resolved.
    EXPECT_FALSE(loaded.GetComponentContainer()[0].component.IsResolved());
    EXPECT_EQ(ClassID::Pipeline, loaded.GetComponentClassIDAtIndex(0));
    EXPECT_EQ(&box, loaded.GetComponentAtIndex(0));
    EXPECT_TRUE(loaded.GetComponentContainer()[0].component.IsResolved());

    // Waking a loaded active game object links it into its active list.
    EXPECT_FALSE(loaded.IsInActiveList());
    loaded.PostLoad(1);
    EXPECT_TRUE(loaded.IsInActiveList());
    // Tag 5 is not zero, so the object joins the tagged list, at its end.
    EXPECT_EQ(&loaded, Orrex::GetActiveGameObjectLists().tagged.back().GetData());
    // The component still belongs to source. Without this, both game objects would list it when
    // the world is reset.
    loaded.ClearReferences();
    EXPECT_EQ(0, loaded.GetComponentCount());
}

TEST_F(GameObjectLoadingTest, ComponentStreamFormIsTheGameObjectLink)
{
    GameObject& gameObject = NewGameObject("Owner");
    Component& box = *AddComponent(gameObject, ClassID::Pipeline, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"m_GameObject PPtr<GameObject> 10041"}), FieldLayout(box));
    std::vector<uint8_t> expected = Int32Bytes(gameObject.GetInstanceID());
    Append(expected, Int32Bytes(0));
    EXPECT_EQ(expected, WriteObjectBytes(box));

    // A clone copy carries no link, just as the game object's clone form has no component array,
    // so neither side can point back at the originals.
    EXPECT_TRUE(FieldLayout(box, kCloningCopy).empty());
    EXPECT_TRUE(WriteObjectBytes(box, kCloningCopy).empty());
}

// The five stored entries each take a different path: missing, without an owner, owned by another,
// not a component, and loadable on demand. Three are dropped, two are adopted and a Transform is
// added, so 5 - 3 + 1 leaves 3 components.
TEST_F(GameObjectLoadingTest, CheckConsistencyRepairsTheComponentArray)
{
    FakePersistentStore store;
    const int loadableID = 30002;
    store.AddLoadable(loadableID, ClassID::MeshFilter);

    GameObject& other = NewGameObject("Other");
    Component& unowned = NewLooseComponent(ClassID::Pipeline);
    Component& ownedElsewhere = NewLooseComponent(ClassID::Tree);
    // The link names Other, although Other does not list the component. Naming a different owner
    // is enough for the entry to be dropped.
    ReadGameObjectLink(ownedElsewhere, other.GetInstanceID());
    // A material is no component at all, yet its entry below claims OffMeshLink. The expected
    // message shows the claimed class, not the real one.
    Object& notAComponent = *Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
    // Neither a live object nor the store knows this ID.
    const int missingID = -999998;

    GameObject& loaded = NewUnloadedGameObject();
    ASSERT_TRUE(ReadObjectBytes(loaded, GameObjectBytes({{ClassID::MeshFilter, missingID},
                                                         {ClassID::Pipeline, unowned.GetInstanceID()},
                                                         {ClassID::Tree, ownedElsewhere.GetInstanceID()},
                                                         {ClassID::OffMeshLink, notAComponent.GetInstanceID()},
                                                         {ClassID::MeshFilter, loadableID}},
                                                        0, "Loaded", 0, true)));

    // Capture starts after the read, so only messages from the consistency check are collected.
    LogCapture log;
    loaded.CheckConsistency();

    std::vector<std::string> repairs;
    for (const CapturedLogEntry& entry : log.Entries())
    {
        // Messages logged against other objects are not part of the expected list.
        if (entry.instanceID != loaded.GetInstanceID())
            continue;
        EXPECT_EQ(kErrorMode, entry.mode);
        repairs.push_back(entry.message);
    }
    // The order is part of the contract: entries are repaired in array order, and the missing
    // Transform is dealt with after all of them.
    EXPECT_EQ((std::vector<std::string>{
                  "Component MeshFilter could not be loaded when loading game object. Cleaning up!",
                  "Component (Pipeline) has a broken GameObject reference. Fixing!",
                  "Failed to load component (Tree)! Removing it!",
                  "Failed to load component (OffMeshLink)! Removing it!",
                  "Component (MeshFilter) has a broken GameObject reference. Fixing!",
                  "Transform component could not be found on game object. Adding one!",
              }),
              repairs);

    ASSERT_EQ(3, loaded.GetComponentCount());
    EXPECT_EQ(&unowned, loaded.GetComponentAtIndex(0));
    EXPECT_EQ(&loaded, unowned.GetGameObjectPtr());
    // The loadable entry was stored at index 4 and moves up to 1 once the three bad entries are
    // gone; the new Transform goes to the end.
    EXPECT_EQ(loadableID, loaded.GetComponentAtIndex(1)->GetInstanceID());
    // The store records an ID before looking it up, so this also shows that missingID was not
    // passed to LoadObject and that the loadable one was requested once.
    EXPECT_EQ(std::vector<int>{loadableID}, store.loads);
    EXPECT_EQ(ClassID::Transform, loaded.GetComponentClassIDAtIndex(2));
    EXPECT_EQ(&loaded, loaded.GetComponentAtIndex(2)->GetGameObjectPtr());

    // The component another game object owns stays alive, hidden.
    EXPECT_EQ(&ownedElsewhere, FindLiveObjectByInstanceID(ownedElsewhere.GetInstanceID()));
    EXPECT_EQ(13, ownedElsewhere.GetHideFlags());
    EXPECT_EQ(&other, ownedElsewhere.GetGameObjectPtr());

    // ResetWorld looks only for game objects and components, so the material would outlive the
    // test if it were not destroyed here.
    Object::Destroy(&notAComponent);
    Object::Destroy(&ownedElsewhere);
}

// A damaged file can store a class ID that is not the component's own:
// lookups by class must not hand it out as that class.
TEST_F(GameObjectLoadingTest, LookupsByClassSkipAComponentStoredUnderAnotherClass)
{
    GameObject& source = NewGameObject("Source");
    Component& pipeline = *AddComponent(source, ClassID::Pipeline, nullptr, nullptr);
    Component& tree = *AddComponent(source, ClassID::Tree, nullptr, nullptr);

    GameObject& loaded = NewUnloadedGameObject();
    // Pipeline is stored as a MeshRenderer, while Tree is stored under its real class as the
    // control case.
    ASSERT_TRUE(ReadObjectBytes(loaded, GameObjectBytes({{ClassID::MeshRenderer, pipeline.GetInstanceID()},
                                                         {ClassID::Tree, tree.GetInstanceID()}},
                                                        0, "Loaded", 0, true)));
    EXPECT_EQ(nullptr, loaded.FindComponentOfExactClass(ClassID::MeshRenderer));
    // MeshRenderer derives from Renderer, so the stored class alone would match this query; the
    // real object does not.
    EXPECT_EQ(nullptr, loaded.QueryComponent(ClassID::Renderer));
    EXPECT_EQ(&tree, loaded.FindComponentOfExactClass(ClassID::Tree));
    // The mismatch does not hide the component altogether: it really is a Component, and it is
    // found first because it is entry 0.
    EXPECT_EQ(&pipeline, loaded.QueryComponent(ClassID::Component));
    // Both components are still owned by source, so loaded must let go of them before the reset.
    loaded.ClearReferences();
}

// Loaded components that name a game object whose list leaves them out:
// the first of a class is taken back; a second of the same class lets go of
// the game object, which would otherwise be destroyed under it (a damaged
// level's game object that lost its list, with two scripts).
TEST_F(GameObjectLoadingTest, AnUnlistedComponentIsTakenBackOrLetsGoOfItsGameObject)
{
    GameObject& gameObject = NewGameObject("Owner");
    Component& first = NewLooseComponent(ClassID::Pipeline);
    Component& second = NewLooseComponent(ClassID::Pipeline);
    ReadGameObjectLink(first, gameObject.GetInstanceID());
    ReadGameObjectLink(second, gameObject.GetInstanceID());
    LogCapture log;
    // The order decides the outcome. The first to wake takes the free Pipeline place, and the
    // second then finds the class already present.
    first.PostLoad(0);
    second.PostLoad(0);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("GameObject does not reference component Pipeline. Fixing.", log.Entries()[0].message);
    EXPECT_EQ("GameObject already has a component Pipeline; another that names it is detached. Fixing.",
              log.Entries()[1].message);
    EXPECT_EQ(gameObject.GetInstanceID(), log.Entries()[1].instanceID);
    EXPECT_EQ(&gameObject, first.GetGameObjectPtr());
    EXPECT_GE(gameObject.GetComponentIndex(&first), 0);
    EXPECT_EQ(nullptr, second.GetGameObjectPtr());
    // The stored ID is zero as well, so the link is really cleared and not merely failing to
    // resolve.
    EXPECT_EQ(0, second.GetGameObjectInstanceID());
    // A negative index means that the component is not listed.
    EXPECT_LT(gameObject.GetComponentIndex(&second), 0);
    // No game object lists it any more, so no owner's destruction would take it along.
    Object::Destroy(&second);
}

TEST_F(GameObjectLoadingTest, ComponentCheckConsistencyReattachesOrRecords)
{
    GameObject& gameObject = NewGameObject("Owner");
    Component& box = NewLooseComponent(ClassID::Pipeline);
    ReadGameObjectLink(box, gameObject.GetInstanceID());
    {
        LogCapture log;
        box.CheckConsistency();
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("CheckConsistency: GameObject does not reference component Pipeline. Fixing.",
                  log.Entries()[0].message);
        EXPECT_EQ(gameObject.GetInstanceID(), log.Entries()[0].instanceID);
        // Index 0 is the Transform, and the component was appended after it.
        EXPECT_EQ(1, gameObject.GetComponentIndex(&box));
    }
    {
        LogCapture log;
        // A second pass logs nothing, which shows that the first one repaired both sides of the
        // link.
        box.CheckConsistency();
        EXPECT_EQ(0u, log.Count());
    }

    // Neither component has a game object. The ordinary one must leave an error record, while a
    // MonoBehaviour is allowed to exist without one.
    Component& loose = NewLooseComponent(ClassID::Tree);
    Component& script = NewLooseComponent(ClassID::MonoBehaviour);
    loose.CheckConsistency();
    script.CheckConsistency();
    int looseRecords = 0, scriptRecords = 0;
    for (const ObjectErrorRecord& record : Object::GetErrorRecords())
    {
        // Each comparison adds 0 or 1. For the script any record counts, whatever its message, so
        // the zero expected below is the stricter check.
        looseRecords += record.instanceID == loose.GetInstanceID() && record.message == "GameObject pointer is invalid";
        scriptRecords += record.instanceID == script.GetInstanceID();
    }
    EXPECT_EQ(1, looseRecords);
    EXPECT_EQ(0, scriptRecords);
}
} // namespace
