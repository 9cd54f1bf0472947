/*
 * Brings the engine up in two stages and takes it down again, mostly by filling and running the
 * hook tables that GetEngineServices and GetFrameSubsystems return. InitializeEngine runs first
 * and installs the hooks; InitializeEngineGraphics builds what needs them, guarded by a flag that
 * CleanupEngine clears. CleanupEngine finishes rendering, has CleanupAllObjects destroy the
 * objects and then releases the shared services. Objects go in stages, with the managers kept
 * until the objects that may use them are gone.
 */
#include "Runtime/Player/EngineInitialization.h"

#include "External/shaderlang/ShaderLang.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/CameraServices.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/BaseVideoTexture.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Texture/TextureServices.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Player/CaptureScreenshot.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/ShaderAssets/ShaderServices.h"
#include "Runtime/SerializeTransfer/SerializedFileFormat.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
bool g_EngineGraphicsInitialized = false;

// Live objects derived from classID, as a fresh list.
vector_labeled<Object*> LiveObjectsOf(int classID)
{
    // The list holds raw pointers that go stale once something is destroyed, so callers that
    // destroy copy out the instance IDs first.
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(classID, &objects, false);
    return objects;
}

// Destroys the non-persistent game objects. With keepMarked true, those marked to survive level
// loads are passed over, so a second call with false can take them after the others.
void DestroyRuntimeGameObjects(bool keepMarked)
{
    vector_labeled<int> ids;
    for (Object* object : LiveObjectsOf(ClassID::GameObject))
        if (!object->IsPersistent() && !(keepMarked && object->HasKeepAcrossLevelLoadsMark()))
            ids.push_back(object->GetInstanceID());
    // A parent takes its children with it.
    for (int instanceID : ids)
        DestroyObjectImmediateChecked(Object::FindByInstanceIDNoLock(instanceID), false);
}

// Caller holds the instance-ID lock.
void DeleteLiveObjectsExceptManagers(bool keepMarked)
{
    // Deleting one object may remove others, so the loop below works from IDs and looks each up
    // again; an ID that no longer resolves is skipped.
    vector_labeled<int> ids;
    for (Object* object : LiveObjectsOf(ClassID::Object))
        if (!object->IsDerivedFrom(ClassID::GameManager) && !(keepMarked && object->HasKeepAcrossLevelLoadsMark()))
            ids.push_back(object->GetInstanceID());
    for (int instanceID : ids)
        if (Object* object = Object::FindByInstanceIDNoLock(instanceID))
            DeleteObject(object);
}
} // namespace

bool InitializeEngine()
{
    // Later steps run on this thread and may use its temp allocator, so it is set up before
    // anything else, and the thread is recorded as the main one.
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    SetMainThreadID(GetCurrentThreadID());

    // The host registered the engine's classes (RegisterAllClasses), as it
    // hands the scripting host its bindings: the class registry links every
    // class library, this one among them.
    Object::FinalizeClassRegistry();

    AssignMessageIDs();
    ResolveManagerClassIDs();
    RegisterDefaultTagsAndLayers();

    EngineServices& services = GetEngineServices();
    InstallRenderTextureSteps(services, GetFrameSubsystems());
    RunEngineStep(services.createRenderBufferManager);
    // A screen manager installed earlier is kept. Otherwise the createScreenManager hook supplies
    // one, and a plain ScreenManager is made when no hook is set.
    if (GetScreenManagerPtr() == nullptr)
    {
        ScreenManager* screen = services.createScreenManager != nullptr ? services.createScreenManager()
                                                                        : ORREX_NEW(ScreenManager, kMemDefault)();
        InstallScreenManager(screen);
    }
    // The GUI hooks are installed before the two steps below run, because createGUIManager and
    // createGUIClipState are read from the same table.
    InstallGUIServices(services, GetFrameSubsystems());
    RunEngineStep(services.createGUIManager);
    RunEngineStep(services.createGUIClipState);

    InstallLevelLoadCompletions();
    InstallUnloadUnusedAssets();
    InstallTextureServices();
    InstallShaderServices();
    InstallScreenshotServices();
    InstallCameraServices(services, GetFrameSubsystems());
    InstallLightmapServices(services);
    InstallTextMeshCacheServices(services, GetFrameSubsystems());
    // These entries are plain function pointers that the frame code calls through the table, which
    // spares it a direct dependency on textures, web streams and video.
    GetFrameSubsystems().uploadThreadLoadedTextures = &Texture2D::UploadQueuedTextures;
    GetFrameSubsystems().updateAllWebStreams = &UpdateAllWebStreams;
    GetFrameSubsystems().updateVideoTextures = &BaseVideoTexture::UpdateAll;
    services.pauseVideoTextures = &BaseVideoTexture::PauseAll;
    services.stopVideoTextures = &BaseVideoTexture::StopAll;
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call must not create the job scheduler or build the textures and resource store a
    // second time.
    if (g_EngineGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersionString);

    CreateJobScheduler();
    InitShaderLang();
    // The render settings will own this call once they exist.
    BuildBuiltinTextures();

    Object::RunPostInitCallbacks();
    BuildMessageHandler();

    GetDefaultResourceStore().Build();
    // The hook comes from the services table, so InitializeEngine has to run before this function.
    RunEngineStep(GetEngineServices().createDefaultShader);

    // Set last, when the steps above have run. CleanupEngine resets it, after which this function
    // does its work again.
    g_EngineGraphicsInitialized = true;
    return true;
}

void CleanupEngine()
{
    EngineServices& services = GetEngineServices();
    // Rendering is finished before objects are destroyed, since the device may still be using
    // their resources.
    GetGfxDevice().FinishRendering();
    RunEngineStep(services.flushTextMeshes);

    // Objects go while the shader system, job scheduler and render buffer manager still exist,
    // because their destruction may call on them.
    CleanupAllObjects();

    Object::RunCleanupCallbacks();
    CleanupShaderLang();

    RunEngineStep(services.destroyRenderBufferManager);
    RunEngineStep(services.destroyGUIManager);
    DestroyJobScheduler();
    RunEngineStep(services.destroyGUIClipState);
    // The screen manager outlives the render buffer and GUI managers, the reverse of the order in
    // which InitializeEngine sets them up.
    ReleaseScreenManager();
    g_EngineGraphicsInitialized = false;
}

void CleanupAllObjects()
{
    EngineServices& services = GetEngineServices();
    // Two passes: unmarked game objects go first, then those that were marked to survive level
    // loads.
    DestroyRuntimeGameObjects(true);
    DestroyRuntimeGameObjects(false);
    RunEngineStep(services.destroySharedIdentityTransform);

    {
        // Detaching the managers takes the persistent manager's mutex, so it
        // is taken first, as loading does.
        PersistentAndInstanceIDLock lock;
        RunEngineStep(services.flushTextMeshes);
        RunEngineStep(services.releaseTemporaryRenderTextures);
        RunEngineStep(services.clearShaderPassState);
        // Both passes leave the managers alone, so objects being deleted can still reach them
        // through the table.
        DeleteLiveObjectsExceptManagers(true);
        DeleteLiveObjectsExceptManagers(false);

        // Slot 0, the player settings, goes last with whatever is still live.
        PersistentManager* persistent = GetPersistentManager();
        // Runs from the highest slot down to 1, so a manager in a low slot outlives those above
        // it. Empty slots are skipped.
        for (int slot = kManagerCount - 1; slot >= 1; --slot)
        {
            Object* manager = GetManagerPtrFromTable(slot);
            if (manager == nullptr)
                continue;
            // Detached while the object is alive, as its instance ID is read from it. Clearing the
            // slot afterwards keeps the table from pointing at a deleted manager.
            if (persistent != nullptr)
                persistent->DetachObjectFromFile(manager->GetInstanceID(), 0);
            DeleteObject(manager);
            SetManagerInTable(slot, nullptr);
        }
        // Collects what is left, the slot 0 manager included, and again looks each ID up before
        // deleting it.
        vector_labeled<int> remaining;
        for (Object* object : LiveObjectsOf(ClassID::Object))
            remaining.push_back(object->GetInstanceID());
        for (int instanceID : remaining)
            if (Object* object = Object::FindByInstanceIDNoLock(instanceID))
                DeleteObject(object);
        RunEngineStep(services.clearMaterialPropertySheets);
        RunEngineStep(services.waitForScreenshotWriter);
    }

    // Released last, as the counterpart of the first step in InitializeEngine; the steps above may
    // still allocate from it.
    GetMemoryManager().ReleaseThreadTempAllocator();
}
