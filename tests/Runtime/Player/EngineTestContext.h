#pragma once
// The engine as the player brings it up (InitializeEngine and
// InitializeEngineGraphics, once per executable, on a recording graphics
// device and the managed runtime), and per test a fresh data folder with data built by the data
// builder, a path-name persistent manager whose built-in resources map into
// that folder, and an empty manager table and level state. Afterwards every
// object is destroyed and the manager with it.

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RecordingGfxDevice;

namespace EngineTestContext
{
RecordingGfxDevice& Device();
// Calls of the operation the device recorded since the test began.
int DeviceCallCount(const char* name);
// Every "OnLevelWasLoaded" a Transform received: (receiver ID, level index).
std::vector<std::pair<int, int>>& LevelWasLoadedMessages();
} // namespace EngineTestContext

// One object of a description: class, local ID and the fields' JSON text.
std::string ObjectJSON(const std::string& className, int localID, const std::string& fields = "{}");
std::string FileJSON(const std::string& name, const std::vector<std::string>& objects);
// {"localID": id} or {"file": file, "localID": id}.
std::string RefJSON(int localID, const std::string& file = std::string());

class EngineTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the described files into the data folder.
    void Build(const std::vector<std::string>& files);
    // The live object of (path, local ID), loading it when needed.
    Object* Load(const std::string& path, int localID);
    int ID(const std::string& path, int localID);
    std::string DataPath(const std::string& name) const;

    TemporaryFolder m_Folder;
    std::unique_ptr<PersistentManager> m_Persistent;
    std::string m_PreviousBaseDirectory;
};
