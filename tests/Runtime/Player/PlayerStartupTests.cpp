// The player's start-up stages and first level in-process, over the sample
// game's own data, as the host runs them.
#include "Platform/gles/GLESContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/BaseVideoTexture.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeSource.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/LogCapture.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using Orrex::GameObject;

// A clock moved by hand: time stands still until the test changes now, and Sleep returns at once,
// so frames pass without real waiting.
class StepClock : public TimeSource
{
public:
    double GetRealTime() override { return now; }
    void Sleep(double) override {}
    double now = 0.0;
};

// The map is keyed by name, so of several objects with the same name the last one found is kept.
// The cast is sound because the search asks for game objects only.
std::map<std::string, GameObject*> LiveGameObjectsByName()
{
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID::GameObject, &objects, false);
    std::map<std::string, GameObject*> byName;
    for (Object* object : objects)
        byName[object->GetName()] = static_cast<GameObject*>(object);
    return byName;
}

// Each stage runs once per process, so the stages are one scenario.
TEST(PlayerStartup, StagesLoadTheManagersAndTheFirstSceneOfMainData)
{
    const std::string bundle = TestPath(ORREX_SAMPLE_BUNDLE_DIR);
    const std::string data = AppendPathComponent(bundle, "Data");
    ManagedSearchPaths paths;
    paths.push_back(AppendPathComponent(data, "Managed"));
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    // A fatal assertion, as are those on the later stages: each stage builds on the one before, so
    // going on after a failure would only produce misleading errors.
    ASSERT_TRUE(StartManagedRuntime(paths, "/etc", &RegisterBindings));

    // Capturing starts before the classes are registered, so the log checks at the end cover all
    // the engine stages and the frames.
    LogCapture log;
    RegisterAllClasses();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data, bundle));
    // The five managers needed before graphics exist now, nothing else yet.
    for (int slot : {kPlayerSettingsIndex, kInputManagerIndex, kBuildSettingsIndex, kRenderManagerIndex,
                     kQualitySettingsIndex})
        EXPECT_NE(nullptr, GetManagerFromTable(slot)) << slot;
    // The time manager is one that must wait for the graphics stage; the loop over the global
    // slots below finds it in place.
    EXPECT_EQ(nullptr, GetManagerFromTable(kTimeManagerIndex));
    EXPECT_NE(nullptr, GetRenderManagerPtr());
    // Textures the loading thread reads are uploaded in the frame's entry.
    EXPECT_EQ(&Texture2D::UploadQueuedTextures, GetFrameSubsystems().uploadThreadLoadedTextures);
    // Video textures update in the frame, pause on a level load and stop at quit.
    EXPECT_EQ(&BaseVideoTexture::UpdateAll, GetFrameSubsystems().updateVideoTextures);
    EXPECT_EQ(&BaseVideoTexture::PauseAll, GetEngineServices().pauseVideoTextures);
    EXPECT_EQ(&BaseVideoTexture::StopAll, GetEngineServices().stopVideoTextures);
    // The null here pairs with the check after graphics start-up and shows which stage makes the
    // texture.
    EXPECT_EQ(nullptr, GetWhiteTexture());

    // The context settings are in place before the device is created.
    SetGLESContextSettings(DefaultGLESContextSettings());
    ASSERT_TRUE(InitializeGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    // The built-in textures exist from graphics start-up on.
    ASSERT_NE(nullptr, GetWhiteTexture());
    EXPECT_TRUE(GetWhiteTexture()->IsUploaded());
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        EXPECT_NE(nullptr, GetManagerFromTable(slot)) << "global manager slot " << slot;
    EXPECT_FLOAT_EQ(0.02f, GetTimeManager().GetFixedDeltaTime()) << "read from mainData";
    // Managers the file lacks are made with defaults, at run-time IDs.
    EXPECT_LT(GetManagerFromTable(kScriptMapperIndex)->GetInstanceID(), 0);
    // A positive ID marks a manager read from the file, in contrast to the negative run-time ID
    // above.
    EXPECT_GT(GetManagerFromTable(kAudioManagerIndex)->GetInstanceID(), 0);
    EXPECT_GT(GetManagerFromTable(kTimeManagerIndex)->GetInstanceID(), 0);

    StepClock clock;
    // The hand-moved clock goes in before the level loads, so real loading time cannot leak into
    // the check for exactly 0.0 further down.
    GetTimeManager().SetTimeSource(&clock);
    PlayerLoadFirstLevel();
    // These slots follow a separate range from the global managers and are checked only once a
    // level has been loaded.
    for (int slot = kFirstLevelManagerIndex; slot < kManagerCount; ++slot)
        EXPECT_NE(nullptr, GetManagerFromTable(slot)) << "level manager slot " << slot;

    std::map<std::string, GameObject*> scene = LiveGameObjectsByName();
    for (const char* name : {"World", "Player", "Camera Rig", "Camera Target", "Sun"})
    {
        // The name must be known to exist before the lookups below: operator[] would insert a null
        // pointer for a missing name, and the next line would dereference it.
        ASSERT_TRUE(scene.count(name)) << name;
        EXPECT_TRUE(scene[name]->IsActive()) << name;
        EXPECT_NE(nullptr, scene[name]->GetTransformComponent()) << name;
    }
    Transform* target = scene["Camera Target"]->GetTransformComponent();
    ASSERT_NE(nullptr, target->GetParent());
    // Together with the root check on "Sun", this shows that the parent links stored in the scene
    // were restored and that not everything was hung under one parent.
    EXPECT_EQ(scene["Camera Rig"]->GetTransformComponent(), target->GetParent());
    EXPECT_EQ(nullptr, scene["Sun"]->GetTransformComponent()->GetParent());
    EXPECT_EQ(0.0, GetTimeManager().GetCurTime()) << "the clock starts with the first frame";

    for (int frame = 0; frame < 5; ++frame)
    {
        // The clock moves before each frame, so each PlayerLoop sees a new time. Five steps of
        // 1/60 s come to about 0.083 s, but the check below asks only that game time moved at all.
        clock.now += 1.0 / 60.0;
        PlayerLoop(false, true, nullptr);
    }
    EXPECT_GT(GetTimeManager().GetCurTime(), 0.0);
    EXPECT_FALSE(GetPreloadManager().IsLoading());
    // The missing first letter lets one search match both "Error" and "error".
    EXPECT_EQ(0u, log.CountContaining("rror")) << "no error was logged";
    // This text does not contain "rror", so the count above would miss it. Going through the
    // messages one at a time also prints the offending one.
    for (const std::string& message : log.Messages())
        EXPECT_EQ(std::string::npos, message.find("manager == NULL")) << message;
}
} // namespace
