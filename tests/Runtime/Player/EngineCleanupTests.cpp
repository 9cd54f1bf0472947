// The quit-time tear-down of every object.
#include "EngineTestContext.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
class EngineCleanupTest : public EngineTest
{
};

PersistentManager* g_Manager = nullptr;
int g_TookTheManagersMutex = 0;
bool g_ManagersMutexWasHeld = false;
Thread g_Loader;

// What a loading thread does first: the manager's main mutex.
void* TakeTheManagersMutex(void*)
{
    g_Manager->Lock();
    AtomicStore(&g_TookTheManagersMutex, 1);
    g_Manager->Unlock();
    return nullptr;
}

// Runs inside the clean-up's locked part, with the instance-ID lock held.
void TryTheManagersMutexFromAnotherThread()
{
    g_Loader.Run(&TakeTheManagersMutex, nullptr);
    Thread::Sleep(0.2);
    g_ManagersMutexWasHeld = AtomicLoad(&g_TookTheManagersMutex) == 0;
}

TEST_F(EngineCleanupTest, DeletesUnderTheManagersMutexTakenBeforeTheInstanceIDLock)
{
    // A loader holds the manager's mutex and then wants the instance-ID lock;
    // a clean-up that held the instance-ID lock while it waited for the
    // manager's mutex (to detach a manager) would deadlock with it.
    Build({FileJSON("mainData", {ObjectJSON("TimeManager", 8)})});
    Object* manager = Load("mainData", 8);
    ASSERT_NE(manager, nullptr);
    SetManagerInTable(kTimeManagerIndex, manager);
    const int managerID = manager->GetInstanceID();

    g_Manager = m_Persistent.get();
    EngineServices& services = GetEngineServices();
    const EngineServices::Step saved = services.flushTextMeshes;
    services.flushTextMeshes = &TryTheManagersMutexFromAnotherThread;
    CleanupAllObjects();
    services.flushTextMeshes = saved;
    g_Loader.WaitForExit();
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);

    EXPECT_TRUE(g_ManagersMutexWasHeld);
    EXPECT_EQ(AtomicLoad(&g_TookTheManagersMutex), 1);
    EXPECT_EQ(Object::FindByInstanceIDNoLock(managerID), nullptr);
    EXPECT_EQ(GetManagerPtrFromTable(kTimeManagerIndex), nullptr);
}
} // namespace
