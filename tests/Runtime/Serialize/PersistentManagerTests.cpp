/*
 * Checks how the persistent manager maps a path and local ID to an instance ID and back, and how
 * it opens, replaces and closes streams and loads, detaches and reloads their objects. Tests that
 * need files build small ones in the fixture's fresh folder, load through its helpers, then look
 * at the live objects, the post-load journal, the construction counter and the captured log. The
 * fixture makes a new manager for each test, so literal IDs such as 2 and 4 depend on the order in
 * which that test first asks for them.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "PersistentManagerTestContext.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Support/LogCapture.h"

#include <cstdio>

namespace
{
class PersistentManagerStreams : public PersistentManagerTest
{
protected:
    // level0: 1 -> 2 -> sharedassets0.assets:3.
    void BuildLevelWithSharedAssets()
    {
        // The one reference between files gives level0 exactly one external, which
        // StoredPointersResolveRelativeToTheFileBeingRead relies on as file ID 1.
        Build({FileJSON("level0", {NodeJSON(1, 1, "{\"localID\": 2}"),
                                   NodeJSON(2, 2, "{\"file\": \"sharedassets0.assets\", \"localID\": 3}")}),
               FileJSON("sharedassets0.assets", {NodeJSON(3, 3)})});
    }
};

TEST_F(PersistentManagerStreams, FileBackedIDsArePositiveEvenFromTwoAndStablePerPathAndLocalID)
{
    // New pairs get IDs in the order asked, in steps of two: 2, 4, then 6. No file has been built
    // here, so an ID can be given out before its file exists. The repeated calls must find the
    // pairs already mapped.
    EXPECT_EQ(ID("level0", 1), 2);
    EXPECT_EQ(ID("level0", 7), 4);
    EXPECT_EQ(ID("sharedassets0.assets", 1), 6);
    EXPECT_EQ(ID("level0", 1), 2);
    EXPECT_EQ(ID("level0", 7), 4);

    EXPECT_EQ(Manager().GetPathNameForInstanceID(4), "level0");
    EXPECT_EQ(Manager().GetPathNameForInstanceID(6), "sharedassets0.assets");
    // 8 would be the next ID given out, so nothing is mapped to it yet.
    EXPECT_EQ(Manager().GetPathNameForInstanceID(8), "");
    int stream = 0;
    int localID = 0;
    ASSERT_TRUE(Manager().GetRemapper().Lookup(4, &stream, &localID));
    // With false the path is only looked up, so the check itself cannot add a stream.
    EXPECT_EQ(stream, Manager().InsertPathName("level0", false));
    EXPECT_EQ(localID, 7);
    // The outputs still hold the results of the lookup above, so -1 and 0 show that a failed
    // lookup overwrites them.
    EXPECT_FALSE(Manager().GetRemapper().Lookup(8, &stream, &localID));
    EXPECT_EQ(stream, -1);
    EXPECT_EQ(localID, 0);
}

TEST_F(PersistentManagerStreams, TheFloorStartsFileIDsAt10002AndRunTimeIDsBelowMinus10000)
{
    EXPECT_EQ(ID("level0", 1), 2);
    Manager().EnsureInstanceIDFloor();
    // The floor lifts the highest mapped ID to 10000 and the next one is two above it. The pair
    // mapped earlier keeps its 2.
    EXPECT_EQ(ID("level0", 2), 10002);
    EXPECT_EQ(ID("level0", 1), 2);

    Object* runtime = Object::CreateByClassID(LoadedNodeFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(runtime, nullptr);
    EXPECT_LE(runtime->GetInstanceID(), -10002);
    // The remainder of a negative even number is 0 in C++ too, so this shows that run-time IDs are
    // also even.
    EXPECT_EQ(runtime->GetInstanceID() % 2, 0);

    // A counter already past the floor stays where it is.
    Manager().GetRemapper().SetHighestMappedInstanceID(20000);
    Manager().EnsureInstanceIDFloor();
    // Two above the 20000 set by hand. Had the floor lowered the counter to 10000, this would be
    // 10002.
    EXPECT_EQ(ID("level0", 3), 20002);
}

TEST_F(PersistentManagerStreams, PathsDifferingInCaseAreOneStreamOpenedByTheFirstSpelling)
{
    Build({FileJSON("level0", {NodeJSON(1, 5)})});
    const int index = Manager().InsertPathName("level0", true);
    EXPECT_EQ(Manager().InsertPathName("LEVEL0", true), index);
    EXPECT_EQ(Manager().InsertPathName("Level0", false), index);
    EXPECT_EQ(Manager().GetPathName(index), "level0");
    // An unknown path that may not be added gives -1 instead of a new index.
    EXPECT_EQ(Manager().InsertPathName("level1", false), -1);

    // No file is called "LEVEL0": the stream opens "level0".
    LoadedNodeFixture* node = LoadNode("LEVEL0", 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Value, 5);
    // A further spelling still leads to the ID of the object already loaded.
    EXPECT_EQ(ID("LeVeL0", 1), node->GetInstanceID());
    EXPECT_TRUE(Manager().IsStreamLoaded("Level0"));
}

TEST_F(PersistentManagerStreams, LoadObjectReadsEachObjectOnceAndReferencesLoadOnDereference)
{
    BuildLevelWithSharedAssets();
    // The counter covers the whole process and never falls, so only the difference from here on
    // counts.
    const int constructedBefore = ConstructedFixtureObjectCount();

    LoadedNodeFixture* first = LoadNode("level0", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Value, 1);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(LiveNode(first->GetInstanceID()), first);
    // One record only: reading the first object did not load the second one it refers to.
    ASSERT_EQ(PostLoadJournal().size(), 1u);
    EXPECT_EQ(PostLoadJournal()[0].instanceID, first->GetInstanceID());
    EXPECT_EQ(PostLoadJournal()[0].mode, 1);

    // The reference got its ID when first was read; the object loads now.
    EXPECT_EQ(first->m_Other.GetInstanceID(), ID("level0", 2));
    LoadedNodeFixture* second = DynamicObjectCast<LoadedNodeFixture>(first->m_Other.Dereference());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 2);

    LoadedNodeFixture* shared = DynamicObjectCast<LoadedNodeFixture>(second->m_Other.Dereference());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_Value, 3);
    EXPECT_EQ(shared->GetInstanceID(), ID("sharedassets0.assets", 3));
    EXPECT_EQ(Manager().GetPathNameForInstanceID(shared->GetInstanceID()), "sharedassets0.assets");

    // A live object is returned as it is. The count below stays at 3, for first, second and
    // shared; reading first again would make it 4.
    EXPECT_EQ(Manager().LoadObject(first->GetInstanceID()), first);
    EXPECT_EQ(ConstructedFixtureObjectCount() - constructedBefore, 3);

    EXPECT_EQ(Manager().GetClassIDForPathAndFileID("level0", 2), LoadedNodeFixture::kClassID);
    // A local ID that the file lacks and a file that does not exist both give -1.
    EXPECT_EQ(Manager().GetClassIDForPathAndFileID("level0", 9), -1);
    EXPECT_EQ(Manager().GetClassIDForPathAndFileID("missing.assets", 1), -1);
}

TEST_F(PersistentManagerStreams, StoredPointersResolveRelativeToTheFileBeingRead)
{
    BuildLevelWithSharedAssets();
    SerializedFile* file = Manager().GetSerializedFile("level0");
    ASSERT_NE(file, nullptr);
    // The cases below depend on this count: with one external, file ID 1 is the last that resolves
    // and 2 is already out of range.
    ASSERT_EQ(file->GetExternalCount(), 1u);
    const int sameFileTarget = ID("level0", 2);
    const int externalTarget = ID("sharedassets0.assets", 3);

    struct Case
    {
        const char* name;
        int fileID;
        int pathID;
        int expected;
    };
    // File ID 0 means the file being read, and n means its external n - 1. A path ID of 0 is null
    // even when the file ID is valid.
    const Case cases[] = {
        {"the file itself", 0, 2, sameFileTarget},
        {"its first external", 1, 3, externalTarget},
        {"path ID 0 is null", 1, 0, 0},
        {"a file ID the file does not list", 2, 3, 0},
        {"a negative file ID", -1, 3, 0},
    };
    Manager().Lock();
    // Makes level0 the file that pointers are relative to until the matching pop. The loop uses
    // EXPECT, not ASSERT, so a failing case still reaches the pop and the unlock.
    Manager().PushActiveNameSpace(Manager().InsertPathName("level0", false));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Manager().FileAndPathIDToInstanceID(c.fileID, c.pathID), c.expected);
    }
    Manager().PopActiveNameSpace();
    Manager().Unlock();

    // Outside any read there is no file to be relative to.
    EXPECT_EQ(Manager().FileAndPathIDToInstanceID(0, 2), 0);
}

TEST_F(PersistentManagerStreams, WritingAPointerIntoAFileThatDoesNotReferenceItsTargetAddsAnExternal)
{
    // Neither node refers to anything, so file a starts with no externals and the one seen later
    // must come from the write.
    Build({FileJSON("a", {NodeJSON(1, 1)}), FileJSON("b", {NodeJSON(4, 4)})});
    SerializedFile* a = Manager().GetSerializedFile("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetExternalCount(), 0u);
    const int target = ID("b", 4);
    const int own = ID("a", 1);

    Manager().Lock();
    Manager().PushActiveNameSpace(Manager().InsertPathName("a", false));
    int fileID = -1;
    int pathID = -1;
    // b becomes external 0 of a, which is written as file ID 1; the path ID is the target's local
    // ID, 4.
    Manager().InstanceIDToFileAndPathID(target, &fileID, &pathID);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 4);
    ASSERT_EQ(a->GetExternalCount(), 1u);
    EXPECT_EQ(a->GetExternal(0).pathName, "b");

    // The reference is now known both ways; no second external.
    Manager().InstanceIDToFileAndPathID(target, &fileID, &pathID);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(a->GetExternalCount(), 1u);
    EXPECT_EQ(Manager().FileAndPathIDToInstanceID(1, 4), target);

    // A target in the active file needs no external: file ID 0 and its own local ID.
    Manager().InstanceIDToFileAndPathID(own, &fileID, &pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 1);
    Manager().InstanceIDToFileAndPathID(0, &fileID, &pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    // A negative ID has no file behind it here, so it is written like null, as 0 and 0.
    Manager().InstanceIDToFileAndPathID(-12, &fileID, &pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    Manager().PopActiveNameSpace();
    Manager().Unlock();
}

TEST_F(PersistentManagerStreams, ObjectsOfAMissingFileLoadAsNullWithoutAMessage)
{
    Build({FileJSON("level0", {NodeJSON(1, 1), NodeJSON(2, 2)})});
    ASSERT_NE(LoadNode("level0", 1), nullptr);
    // Closes the stream so that the next load has to open the path again. The open file could
    // otherwise still serve local ID 2.
    Manager().UnloadStream("level0");
    ASSERT_EQ(std::remove((m_Folder / "level0").c_str()), 0);

    LogCapture log;
    // Two ways to be missing, a file deleted after use and one that never existed, give the same
    // silent null.
    EXPECT_EQ(Manager().LoadObject(ID("level0", 2)), nullptr);
    EXPECT_EQ(Manager().LoadObject(ID("never-built.assets", 1)), nullptr);
    EXPECT_FALSE(Manager().IsObjectAvailable(ID("level0", 2)));
    EXPECT_EQ(PPtr<Object>(ID("level0", 2)).Dereference(), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

// A file that is there but lacks the local ID a reference names was made
// for other references (another file in its place): named once, counted as
// damage; a destroyed entry and an availability query say nothing.
TEST_F(PersistentManagerStreams, ALoadOfALocalIDTheOpenFileLacksNamesItOnceAsDamage)
{
    Build({FileJSON("sharedassets0.assets", {NodeJSON(1, 1), NodeJSON(2, 2)})});
    LogCapture log;
    // Local ID 7 is absent from the file, yet asking about it neither logs nor counts as damage;
    // only the load further down does.
    EXPECT_FALSE(Manager().IsObjectAvailable(ID("sharedassets0.assets", 7)));
    ASSERT_NE(LoadNode("sharedassets0.assets", 1), nullptr);
    // Mode 1 marks the entry destroyed, unlike mode 0, which only drops the link.
    Manager().DetachObjectFromFile(ID("sharedassets0.assets", 2), 1);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(Manager().FoundADamagedFile());

    EXPECT_EQ(Manager().LoadObject(ID("sharedassets0.assets", 7)), nullptr);
    // 8 is absent as well, but the file has been reported already, so the single message names 7.
    EXPECT_EQ(Manager().LoadObject(ID("sharedassets0.assets", 8)), nullptr);
    EXPECT_TRUE(Manager().FoundADamagedFile());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages().front(), "The file '" + (m_Folder / "sharedassets0.assets") +
                                          "' holds no object of local ID 7, which a reference names: it is damaged, "
                                          "or another file is in its place; the reference is null.");
}

TEST_F(PersistentManagerStreams, UnloadingNonDirtyStreamsClosesLazyOnesAndKeepsExplicitAndMemoryOnes)
{
    // Two files are opened on demand, one is loaded explicitly from disk and one from memory, so
    // each way of opening meets the same unload.
    Build({FileJSON("lazyA", {NodeJSON(1, 1), NodeJSON(2, 2)}), FileJSON("lazyB", {NodeJSON(1, 1)}),
           FileJSON("explicit", {NodeJSON(1, 1)}), FileJSON("memory", {NodeJSON(1, 1)})});
    std::string memoryBytes;
    ASSERT_TRUE(ReadStringFromFile(&memoryBytes, m_Folder / "memory"));
    uint8_t* blocks[] = {reinterpret_cast<uint8_t*>(&memoryBytes[0])};

    LoadedNodeFixture* lazyNode = LoadNode("lazyA", 1);
    ASSERT_NE(lazyNode, nullptr);
    // Asking for the file opens it without loading an object, and it counts as lazy just like
    // lazyA.
    ASSERT_NE(Manager().GetSerializedFile("lazyB"), nullptr);
    ASSERT_TRUE(Manager().LoadStreamFromFile("explicit", m_Folder / "explicit"));
    ASSERT_TRUE(Manager().LoadStreamFromMemory("memory", blocks, memoryBytes.size(), 0));

    testing::internal::CaptureStdout();
    Manager().UnloadNonDirtyStreams();
    // lazyA and lazyB are the 2 unloaded; explicit and memory are the 2 left, and neither is
    // dirty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unloading 2 Unused Serialized files (Serialized files now loaded: 2 / Dirty serialized files: 0)\n");

    EXPECT_FALSE(Manager().IsStreamLoaded("lazyA"));
    EXPECT_FALSE(Manager().IsStreamLoaded("lazyB"));
    EXPECT_TRUE(Manager().IsStreamLoaded("explicit"));
    EXPECT_TRUE(Manager().IsStreamLoaded("memory"));
    EXPECT_TRUE(Manager().IsExplicitlyLoaded("explicit"));
    // The explicit mark follows the stream and not the spelling, so case makes no difference here
    // either.
    EXPECT_TRUE(Manager().IsExplicitlyLoaded("EXPLICIT"));
    EXPECT_TRUE(Manager().IsExplicitlyLoaded("memory"));
    EXPECT_FALSE(Manager().IsExplicitlyLoaded("lazyA"));

    // Loaded objects stay, still backed by their file, which reopens on demand.
    EXPECT_EQ(LiveNode(lazyNode->GetInstanceID()), lazyNode);
    EXPECT_EQ(Manager().GetPathNameForInstanceID(lazyNode->GetInstanceID()), "lazyA");
    EXPECT_NE(LoadNode("lazyA", 2), nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded("lazyA"));

    // Unloading by name closes even an explicit stream and clears its mark.
    Manager().UnloadStream("explicit");
    EXPECT_FALSE(Manager().IsStreamLoaded("explicit"));
    EXPECT_FALSE(Manager().IsExplicitlyLoaded("explicit"));
}

TEST_F(PersistentManagerStreams, LoadingAStreamThatIsOpenLogsAndReplacesTheOldFile)
{
    Build({FileJSON("first", {NodeJSON(1, 1)}), FileJSON("second", {NodeJSON(1, 2), NodeJSON(2, 3)})});
    ASSERT_TRUE(Manager().LoadStreamFromFile("bundle", m_Folder / "first"));
    LoadedNodeFixture* old = LoadNode("bundle", 1);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_Value, 1);
    // Must go before the reload: LoadObject returns a live object as it is, so LoadNode would
    // otherwise hand back the old one with value 1.
    Object::DestroyLocked(old);

    LogCapture log;
    // The call succeeds although it logs an error. Two objects afterwards, where the first file
    // has one, show that the new file is in place.
    ASSERT_TRUE(Manager().LoadStreamFromFile("bundle", m_Folder / "second"));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Tryng to load a stream which is already loaded.");
    EXPECT_EQ(log.Entries()[0].mode, kErrorMode);
    EXPECT_EQ(log.Entries()[0].file, "Runtime/Serialize/PersistentManager.cpp");
    EXPECT_EQ(Manager().GetSerializedFile("bundle")->GetObjects().size(), 2u);
    LoadedNodeFixture* replaced = LoadNode("bundle", 1);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->m_Value, 2);

    // An external load leaves an open stream alone, silently.
    log.Clear();
    // The file offered holds one object, so a count that stays at 2 shows it was not taken.
    EXPECT_TRUE(Manager().LoadExternalStream("bundle", m_Folder / "first", 0, 0));
    EXPECT_EQ(Manager().GetSerializedFile("bundle")->GetObjects().size(), 2u);
    // A replacement that cannot be read keeps the open file.
    EXPECT_FALSE(Manager().LoadStreamFromFile("bundle", m_Folder / "nothing"));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(Manager().GetSerializedFile("bundle")->GetObjects().size(), 2u);
}

TEST_F(PersistentManagerStreams, DetachedObjectsLeaveTheirFile)
{
    Build({FileJSON("level0", {NodeJSON(1, 1), NodeJSON(2, 2)})});

    // Destruction marks the entry destroyed: the object never loads again.
    LoadedNodeFixture* destroyed = LoadNode("level0", 1);
    ASSERT_NE(destroyed, nullptr);
    const int destroyedID = destroyed->GetInstanceID();
    // Destroy also cuts the tie to the file, so the old ID no longer has a path.
    Object::Destroy(destroyed);
    EXPECT_EQ(Manager().GetPathNameForInstanceID(destroyedID), "");
    // The old mapping is gone, so asking again gives a new ID, but the entry behind it stays
    // destroyed and cannot be loaded.
    const int renewedID = ID("level0", 1);
    EXPECT_NE(renewedID, destroyedID);
    EXPECT_FALSE(Manager().IsObjectAvailable(renewedID));
    EXPECT_EQ(Manager().LoadObject(renewedID), nullptr);

    // Mode 0 only forgets the link: the entry can be read again as a new object.
    LoadedNodeFixture* detached = LoadNode("level0", 2);
    ASSERT_NE(detached, nullptr);
    const int detachedID = detached->GetInstanceID();
    // The object lives on under its ID but is no longer persistent.
    Manager().DetachObjectFromFile(detachedID, 0);
    EXPECT_FALSE(detached->IsPersistent());
    EXPECT_EQ(LiveNode(detachedID), detached);
    EXPECT_EQ(Manager().GetPathNameForInstanceID(detachedID), "");
    // The entry has no live object now, so this load makes a second one under a new ID beside the
    // detached one.
    LoadedNodeFixture* copy = LoadNode("level0", 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, detached);
    EXPECT_NE(copy->GetInstanceID(), detachedID);
}

TEST_F(PersistentManagerStreams, ReloadingReadsTheFieldsAgainOrSaysWhyItCannot)
{
    Build({FileJSON("level0", {NodeJSON(1, 1)})});
    LoadedNodeFixture* node = LoadNode("level0", 1);
    ASSERT_NE(node, nullptr);
    // Changed in memory only, so finding 1 again proves that the field was read from the file.
    node->m_Value = 99;
    EXPECT_TRUE(Manager().ReloadObjectFromFile(node));
    EXPECT_EQ(node->m_Value, 1);
    // The reload fills the same object in place; its pointer and ID do not change.
    EXPECT_EQ(LiveNode(node->GetInstanceID()), node);
    // One record from the first load and one from the reload, both with mode 1.
    ASSERT_EQ(PostLoadJournal().size(), 2u);
    EXPECT_EQ(PostLoadJournal()[1].mode, 1);

    LogCapture log;
    // Made at run time and never stored, so its reload fails with the first message. The node
    // further down still has its mapping but no file, which gives the second.
    Object* runtime = Object::CreateByClassID(LoadedNodeFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_FALSE(Manager().ReloadObjectFromFile(runtime));
    // The stream has to be closed before the file is removed, or the reload could still read from
    // the open one.
    Manager().UnloadStream("level0");
    ASSERT_EQ(std::remove((m_Folder / "level0").c_str()), 0);
    EXPECT_FALSE(Manager().ReloadObjectFromFile(node));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk",
                                                        "Trying to reload asset but can't find object on disk"}));
}

TEST_F(PersistentManagerStreams, TheBuiltinResourcesPathOpensTheRemappedFileWithHiddenObjects)
{
    std::string error;
    // Built in a subfolder, so the file is found only through the remapped path and not under its
    // own name in the base directory.
    ASSERT_TRUE(BuildDataFilesFromText(DescriptionJSON({FileJSON("orrex default resources", {NodeJSON(1, 7)})}),
                                       "resources", m_Folder / "Data", &error))
        << error;
    Manager().RemapPathName(kBuiltinResourcesPath, "Data/orrex default resources");
    // The first mapping stays.
    Manager().RemapPathName("Library/Orrex Default Resources", "nowhere");

    LoadedNodeFixture* node = LoadNode(kBuiltinResourcesPath, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Value, 7);
    // All four low flag bits are set on an object from this file, though the description names no
    // flags.
    EXPECT_EQ(node->GetHideFlags(), 0xF);
    EXPECT_NE(Manager().GetSerializedFile(kBuiltinResourcesPath)->GetOptions() & kBuiltinResourcesFile, 0u);

    Manager().RemapPathName("alias", "Data/orrex default resources");
    Manager().RemapPathName("alias", "");
    EXPECT_EQ(Manager().LoadObject(ID("alias", 1)), nullptr);
}

TEST_F(PersistentManagerStreams, CollectingAndForgettingTheIDsOfAStream)
{
    Build({FileJSON("level0", {NodeJSON(1, 1), NodeJSON(2, 2), NodeJSON(3, 3)})});
    const int one = LoadNode("level0", 1)->GetInstanceID();
    const int three = LoadNode("level0", 3)->GetInstanceID();
    // Gives local ID 2 an instance ID without loading it. The set below must hold only 1 and 3, so
    // a mapping alone does not count as loaded.
    ID("level0", 2);

    set_labeled<int> loaded;
    Manager().CollectLoadedInstanceIDs("level0", loaded);
    EXPECT_EQ(loaded, (set_labeled<int>{one, three}));
    set_labeled<int> none;
    Manager().CollectLoadedInstanceIDs("unknown", none);
    EXPECT_TRUE(none.empty());

    // True for a stream the manager knows, false for a path it has never seen.
    EXPECT_TRUE(Manager().ForgetStreamObjects("level0"));
    EXPECT_FALSE(Manager().ForgetStreamObjects("unknown"));
    EXPECT_EQ(Manager().GetPathNameForInstanceID(one), "");
    // The mapping was dropped, so the same pair gets a fresh ID and the old number is not given
    // out again for it.
    EXPECT_NE(ID("level0", 1), one);
}

TEST_F(PersistentManagerStreams, ArraysInTheResourceImageStayReadableAfterTheFileCloses)
{
    // A name, then (ri_size 5, ri_offset 6) into "images.res".
    const uint8_t data[] = {0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0};
    SerializedFileWriter writer;
    // The bytes go in raw, so their layout must match what ResourceImageFixture::Transfer reads:
    // the base class's name first, then the size and offset of m_Data.
    writer.AddObjectData(1, ResourceImageFixture::kClassID, data, sizeof(data));
    ASSERT_TRUE(writer.WriteToFile(m_Folder / "images"));
    // Five bytes from offset 6 of this text are "world", the value expected below.
    m_Folder.Write("images.res", "hello world");

    LogCapture log;
    ResourceImageFixture* object = DynamicObjectCast<ResourceImageFixture>(Manager().LoadObject(ID("images", 1)));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(object->m_Data.begin(), object->m_Data.end()), "world");
    Manager().UnloadStream("images");
    // Read again after the stream is closed: the array must not depend on the file staying open.
    EXPECT_EQ(std::string(object->m_Data.begin(), object->m_Data.end()), "world");
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
