/*
 * Checks three uses of serialization in memory: copying one object's fields into another, reading
 * an object back from a byte vector, and collecting the instance IDs that can be reached from an
 * object through its pointers. The tests create live objects, run one of these operations, and
 * compare fields, wake-ups, log messages or the collected set.
 */
#include "tests/Runtime/Player/EngineTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/TextAssets/TextAsset.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Support/LogCapture.h"

#include <vector>

using Orrex::GameObject;

namespace
{
class SerializationCopyTest : public EngineTest
{
};

// Counts its wake-ups; otherwise a plain text asset.
class CountingTextAsset : public TextAsset
{
public:
    // Objects made with ORREX_NEW do not pass through CreateByClassID, so the constructor assigns
    // the instance ID itself.
    CountingTextAsset() : TextAsset(kMemTextAsset, kCreateObjectDefault) { Object::AssignRuntimeInstanceID(this); }
    // Records the mode without calling the base class, so one comparison of the list checks both
    // how often the object was woken and with which mode.
    void PostLoad(int mode) override { modes.push_back(mode); }
    std::vector<int> modes;

protected:
    // Being protected, it rules out local variables and a plain delete of this type from the
    // tests.
    ~CountingTextAsset() override {}
};

TEST_F(SerializationCopyTest, CopyTakesTheFieldsDropsHideFlagsAndWakesOnceWithMode4)
{
    TextAsset* source = static_cast<TextAsset*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    source->SetName("poem");
    source->SetScript("roses");
    source->SetPathName("poems/roses.txt");
    CountingTextAsset* destination = ORREX_NEW(CountingTextAsset, kMemTextAsset)();
    // Set to a nonzero value so that the 0 checked below shows the copy resetting the flags, not
    // leaving them as they were.
    destination->SetHideFlags(4);

    LogCapture log;
    CopyBySerialization(*source, *destination);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_STREQ(destination->GetName(), "poem");
    EXPECT_EQ(destination->GetScript(), "roses");
    EXPECT_EQ(destination->GetPathName(), "poems/roses.txt");
    EXPECT_EQ(destination->GetHideFlags(), 0);
    // The braces make a list with one element of value 4, so a second wake-up would fail the
    // comparison too.
    EXPECT_EQ(destination->modes, std::vector<int>{4});
}

TEST_F(SerializationCopyTest, CopiedPointersHoldTheSameInstanceIDs)
{
    ResourceManager* source = static_cast<ResourceManager*>(
        Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    source->AddResource("Textures/Sky", 1234);
    // No object with ID 1234 or -99 is created here, so the copy has to carry the bare IDs across
    // without resolving them.
    vector_labeled<int> dependencies;
    dependencies.push_back(-99);
    source->AddDependencies(1234, dependencies);
    ResourceManager* destination = static_cast<ResourceManager*>(
        Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));

    CopyBySerialization(*source, *destination);
    // The resource was added as "Textures/Sky" and is found by its lower-case form. The check
    // after this guards the dereference, since an unknown path gives an empty range.
    ResourceManager::Range range = destination->GetPathRange("textures/sky");
    ASSERT_NE(range.first, range.second);
    EXPECT_EQ(range.first->second.GetInstanceID(), 1234);
}

TEST_F(SerializationCopyTest, ReadingPastTheBytesIsLoggedAndFewerBytesAreNot)
{
    TextAsset* text = static_cast<TextAsset*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    dynamic_array<uint8_t> bytes(kMemSerialization);
    text->SetScript("abc");
    WriteObjectToVector(*text, &bytes, 0);
    // One byte more than the object needs: leftover data is accepted without a log entry.
    bytes.push_back(0);

    LogCapture log;
    ReadObjectFromVector(*text, bytes, 0);
    EXPECT_EQ(log.Count(), 0u);
    // Six bytes end before the object's fields do, so this read runs past the end.
    bytes.resize_uninitialized(6);
    ReadObjectFromVector(*text, bytes, 0);
    // The cursor reports the short read too; ours comes last.
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages().back(), "Error while reading serialized data.");
    EXPECT_EQ(log.CountContaining("Error while reading serialized data."), 1u);
}

TEST_F(SerializationCopyTest, CollectionFollowsStrongPointersOnceEachThroughCycles)
{
    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject& parent = CreateGameObject("Parent", transformOnly);
    GameObject& child = CreateGameObject("Child", transformOnly);
    child.GetTransformComponent()->SetParent(parent.GetTransformComponent());

    // Game object and component point at each other; the parent's transform
    // reaches the child, the child's never reaches its parent.
    set_labeled<int> fromParent;
    // The starting object belongs to the result. Since game object and transform refer to each
    // other, the walk ends only if it does not follow an ID it has already collected.
    CollectReferencedObjects(parent.GetInstanceID(), &fromParent);
    EXPECT_EQ(fromParent, (set_labeled<int>{parent.GetInstanceID(), parent.GetTransformComponent()->GetInstanceID(),
                                            child.GetInstanceID(), child.GetTransformComponent()->GetInstanceID()}));
    set_labeled<int> fromChild;
    CollectReferencedObjects(child.GetInstanceID(), &fromChild);
    EXPECT_EQ(fromChild,
              (set_labeled<int>{child.GetInstanceID(), child.GetTransformComponent()->GetInstanceID()}));
}

TEST_F(SerializationCopyTest, CollectionSkipsWeakPointersAndObjectsThatCannotBeLoaded)
{
    TextAsset* listed = static_cast<TextAsset*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    ResourceManager* manager = static_cast<ResourceManager*>(
        Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The manager does point to the text asset, but weakly, so the set below holds nothing but the
    // manager.
    manager->AddResource("listed", listed->GetInstanceID());

    set_labeled<int> collected;
    CollectReferencedObjects(manager->GetInstanceID(), &collected);
    EXPECT_EQ(collected, (set_labeled<int>{manager->GetInstanceID()}));

    set_labeled<int> nothing;
    // An ID is assigned even for a file that does not exist. Because no object can be loaded for
    // it, the ID itself is left out of the set, just like the null ID 0.
    CollectReferencedObjects(ID("missing-file", 3), &nothing);
    CollectReferencedObjects(0, &nothing);
    EXPECT_TRUE(nothing.empty());
}
} // namespace
