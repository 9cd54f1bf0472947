/*
 * Starts the engine once for the whole test run and gives each test a clean state on top of it.
 * The environment brings up the managed runtime, the recording device, the classes and the engine,
 * in that order. Each EngineTest then gets its own persistent manager over a temporary folder, an
 * empty manager table and cleared records. Tests describe data files with the JSON helpers, write
 * them with Build and fetch objects with Load. The device and the message list are shared, so
 * SetUp clears them.
 */
#include "EngineTestContext.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/ObjectTeardown.h"
#include "tools/data-builder/DataBuilder.h"

namespace EngineTestContext
{
RecordingGfxDevice& Device()
{
    // Allocated once and not deleted, so it is still there for code that runs while statics are
    // destroyed.
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    return *device;
}

int DeviceCallCount(const char* name)
{
    return Device().CountCalls(name);
}

std::vector<std::pair<int, int>>& LevelWasLoadedMessages()
{
    static std::vector<std::pair<int, int>> messages;
    return messages;
}
} // namespace EngineTestContext

namespace
{
void RecordLevelWasLoaded(Object* receiver, int, const MessagePayload& payload)
{
    // The payload is cut to 32 bits and then read as signed, so 0xFFFFFFFF is recorded as -1.
    EngineTestContext::LevelWasLoadedMessages().push_back(
        std::make_pair(receiver->GetInstanceID(), int(int32_t(uint32_t(payload.data)))));
}

class EngineEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The script manager loads its assemblies when it wakes.
        ManagedSearchPaths paths;
        paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
        ASSERT_TRUE(StartManagedRuntime(paths, "/etc", &RegisterBindings));
        SetGfxDevice(&EngineTestContext::Device());
        RegisterAllClasses();
        InitializeEngine();
        // The handler tables are built by the graphics stage.
        RegisterMessageCallback(ClassID::Transform, kOnLevelWasLoaded, &RecordLevelWasLoaded, kMessageParameterInt);
        InitializeEngineGraphics();
    }
};

// Registered during static initialisation, before the tests run; googletest takes ownership and
// deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);
} // namespace

// The fields text is pasted in unquoted, so it must itself be valid JSON. Names are not escaped.
std::string ObjectJSON(const std::string& className, int localID, const std::string& fields)
{
    return "{\"class\": \"" + className + "\", \"localID\": " + std::to_string(localID) + ", \"fields\": " + fields +
           "}";
}

std::string FileJSON(const std::string& name, const std::vector<std::string>& objects)
{
    std::string text = "{\"name\": \"" + name + "\", \"objects\": [";
    for (size_t i = 0; i < objects.size(); ++i)
        text += (i != 0 ? ", " : "") + objects[i];
    return text + "]}";
}

std::string RefJSON(int localID, const std::string& file)
{
    // Without a file name the reference carries only the local ID.
    if (file.empty())
        return "{\"localID\": " + std::to_string(localID) + "}";
    return "{\"file\": \"" + file + "\", \"localID\": " + std::to_string(localID) + "}";
}

void EngineTest::SetUp()
{
    m_PreviousBaseDirectory = GetBaseDirectory();
    SetBaseDirectory(m_Folder.Path());
    m_Persistent.reset(new PathNamePersistentManager(4));
    m_Persistent->RemapPathName(kBuiltinResourcesPath, AppendPathComponent(m_Folder.Path(), "orrex default resources"));
    GetDefaultResourceStore().Build();
    // Managers registered by an earlier test must not be found by this one.
    for (int slot = 0; slot < kManagerCount; ++slot)
        SetManagerInTable(slot, nullptr);
    ResetLevelState(-1);
    EngineTestContext::Device().ClearCalls();
    EngineTestContext::LevelWasLoadedMessages().clear();
}

void EngineTest::TearDown()
{
    // Objects go first, while the persistent manager they were loaded through still exists.
    DestroyEveryObject();
    m_Persistent.reset();
    SetBaseDirectory(m_PreviousBaseDirectory);
}

void EngineTest::Build(const std::vector<std::string>& files)
{
    std::string text = "{\"files\": [";
    for (size_t i = 0; i < files.size(); ++i)
        text += (i != 0 ? ", " : "") + files[i];
    text += "]}";
    std::string error;
    // A failed ASSERT returns from this helper only, after printing the builder's error.
    ASSERT_TRUE(BuildDataFilesFromText(text, "test description", m_Folder.Path(), &error)) << error;
}

int EngineTest::ID(const std::string& path, int localID)
{
    return m_Persistent->GetInstanceIDFromPathAndFileID(path, localID);
}

Object* EngineTest::Load(const std::string& path, int localID)
{
    return ResolveInstanceID(ID(path, localID));
}

std::string EngineTest::DataPath(const std::string& name) const
{
    return AppendPathComponent(m_Folder.Path(), name);
}
