#pragma once
// The scenario every persistent-manager test runs in: a fresh folder that is
// the base directory (so the relative paths that files use for each other
// resolve inside it), data files built there by the data builder, and a
// path-name persistent manager. Afterwards every object is destroyed and the
// manager with it, so instance IDs start again at 2 in the next test.

#include "Fixtures/LoadingFixtureClasses.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A LoadedNodeFixture in a description; ref is a persistent-pointer value
// ("null", {"localID": 2}, {"file": "b", "localID": 1}).
inline std::string NodeJSON(int localID, int value, const std::string& ref = "null")
{
    return "{\"class\": \"LoadedNodeFixture\", \"localID\": " + std::to_string(localID) +
           ", \"fields\": {\"m_Value\": " + std::to_string(value) + ", \"m_Other\": " + ref + "}}";
}

// One file of a description.
inline std::string FileJSON(const std::string& name, const std::vector<std::string>& objects)
{
    std::string text = "{\"name\": \"" + name + "\", \"objects\": [";
    for (size_t i = 0; i < objects.size(); ++i)
        text += (i != 0 ? ", " : "") + objects[i];
    return text + "]}";
}

inline std::string DescriptionJSON(const std::vector<std::string>& files)
{
    std::string text = "{\"files\": [";
    for (size_t i = 0; i < files.size(); ++i)
        text += (i != 0 ? ", " : "") + files[i];
    return text + "]}";
}

class PersistentManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousBaseDirectory = GetBaseDirectory();
        SetBaseDirectory(m_Folder.Path());
        m_Manager.reset(new PathNamePersistentManager(2));
        PostLoadJournal().clear();
    }

    void TearDown() override
    {
        DestroyAllObjects();
        m_Manager.reset();
        SetBaseDirectory(m_PreviousBaseDirectory);
        EXPECT_EQ(LiveFixtureObjectCount(), 0);
    }

    static void DestroyAllObjects()
    {
        vector_labeled<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
        for (Object* object : objects)
            Object::DestroyLocked(object);
    }

    // Builds the described files into the folder.
    void Build(const std::vector<std::string>& files)
    {
        std::string error;
        ASSERT_TRUE(BuildDataFilesFromText(DescriptionJSON(files), "test description", m_Folder.Path(), &error))
            << error;
    }

    PersistentManager& Manager() { return *m_Manager; }

    int ID(const std::string& path, int localID) { return m_Manager->GetInstanceIDFromPathAndFileID(path, localID); }

    LoadedNodeFixture* LoadNode(const std::string& path, int localID)
    {
        return DynamicObjectCast<LoadedNodeFixture>(m_Manager->LoadObject(ID(path, localID)));
    }

    static LoadedNodeFixture* LiveNode(int instanceID)
    {
        return DynamicObjectCast<LoadedNodeFixture>(Object::FindByInstanceIDNoLock(instanceID));
    }

    TemporaryFolder m_Folder;
    std::unique_ptr<PersistentManager> m_Manager;
    std::string m_PreviousBaseDirectory;
};
