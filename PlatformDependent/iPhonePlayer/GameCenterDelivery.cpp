// The Game Center state, the result queue and the direct managed calls.
#include "PlatformDependent/iPhonePlayer/GameCenterInternal.h"

#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/VersionCompare.h"
#include "Runtime/Mono/AssemblyReloadCount.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const kGameCenterPlatformName = "GameCenterPlatform";

struct QueuedResult
{
    const char* methodName;
    int value;
};

// A ring that keeps its capacity, so that queuing allocates only when the
// queue grows past its longest length so far.
class ResultRing
{
public:
    bool empty() const { return m_Count == 0; }
    size_t size() const { return m_Count; }
    const QueuedResult& front() const { return m_Slots[m_Front]; }
    void push_back(const QueuedResult& result)
    {
        if (m_Count == m_Slots.size())
            Grow();
        m_Slots[(m_Front + m_Count) & (m_Slots.size() - 1)] = result;
        ++m_Count;
    }
    void pop_front()
    {
        m_Front = (m_Front + 1) & (m_Slots.size() - 1);
        --m_Count;
    }
    void clear()
    {
        m_Front = 0;
        m_Count = 0;
    }

private:
    void Grow()
    {
        std::vector<QueuedResult> slots(m_Slots.empty() ? 64 : m_Slots.size() * 2);
        for (size_t i = 0; i < m_Count; ++i)
            slots[i] = m_Slots[(m_Front + i) & (m_Slots.size() - 1)];
        m_Slots.swap(slots);
        m_Front = 0;
    }

    // A power of two long.
    std::vector<QueuedResult> m_Slots;
    size_t m_Front = 0;
    size_t m_Count = 0;
};

// The methods found by name for delivered results: a few names, each
// looked up by the runtime once per class, looked up again after a reload.
// Under the queue's lock.
class DeliveredMethods
{
public:
    MonoMethod* Find(MonoClass* klass, const char* name)
    {
        const unsigned reloads = GetAssemblyReloadCount();
        if (klass != m_Class || reloads != m_Reloads)
        {
            m_Found.clear();
            m_Class = klass;
            m_Reloads = reloads;
        }
        for (const Found& found : m_Found)
        {
            if (strcmp(found.name.c_str(), name) == 0)
                return found.method;
        }
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, -1) : nullptr;
        // Names missing from the class are asked again, and logged each time.
        if (method != nullptr && m_Found.size() < kMaxNames)
            m_Found.push_back(Found{name, method});
        return method;
    }

private:
    struct Found
    {
        std::string name;
        MonoMethod* method;
    };
    // More than the class has callbacks.
    static const size_t kMaxNames = 32;
    MonoClass* m_Class = nullptr;
    unsigned m_Reloads = 0;
    std::vector<Found> m_Found;
};

MonoObject* CallFound(MonoMethod* found, const char* method, void** arguments)
{
    if (found == nullptr)
    {
        ErrorString(FormatString("Couldn't call method %s in class %s because it wasn't found.", method,
                                 kGameCenterPlatformName));
        return nullptr;
    }
    return CallStaticMonoMethod(found, arguments);
}

struct ResultQueue
{
    // Recursive: a managed callback may queue another result while it runs.
    Mutex mutex;
    DeliveredMethods methods;
    ResultRing results;
};

// The queue's lock is held for a push or one delivery, far less than a
// sleep and wake-up in the kernel costs; a few tries with a growing pause
// first keep producers and the main thread from putting each other to sleep.
class QueueLock
{
public:
    explicit QueueLock(Mutex& mutex) : m_Mutex(mutex)
    {
        int pauses = 1;
        for (int t = 0; t < kTries; ++t)
        {
            if (m_Mutex.TryLock())
                return;
            for (int i = 0; i < pauses; ++i)
                CpuRelax();
            pauses *= 2;
        }
        m_Mutex.Lock();
    }
    ~QueueLock() { m_Mutex.Unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    // 63 pauses in all: a few microseconds at most before sleeping.
    static const int kTries = 6;
    static void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    Mutex& m_Mutex;
};

ResultQueue& GetResultQueue()
{
    static ResultQueue queue;
    return queue;
}

// The state is made once; ResetGameCenter makes the next use decide again.
GameCenterState* g_State = nullptr;
std::atomic<MonoDomain*> g_Domain{nullptr};

// The class whose method table has been built.
std::atomic<MonoClass*> g_MethodsBuilt{nullptr};

MonoClass* GameCenterPlatformClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
    // Until a class's method table is built, a lookup by name decodes the
    // metadata rows and takes the image's lock for every call; asking for the
    // first method builds the table once, and lookups scan it.
    if (klass != nullptr && g_MethodsBuilt.load(std::memory_order_acquire) != klass)
    {
        void* iterator = nullptr;
        mono_class_get_methods(klass, &iterator);
        g_MethodsBuilt.store(klass, std::memory_order_release);
    }
    return klass;
}

MonoObject* CallByName(const char* method, void** arguments)
{
    MonoClass* klass = GameCenterPlatformClass();
    return CallFound(klass != nullptr ? mono_class_get_method_from_name(klass, method, -1) : nullptr, method,
                     arguments);
}

void RunPosted(void* userData)
{
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(userData));
    (*work)();
}
} // namespace

bool SystemVersionAtLeast(const char* version)
{
    return CompareVersionNumbers(UIDevice::CurrentDevice().GetSystemVersion(), version) >= 0;
}

GameCenterState& GetGameCenter()
{
    if (g_State == nullptr)
    {
        g_State = new GameCenterState();
        // GKLocalPlayer exists only when the system has GameKit.
        g_State->supported = GKIsAvailable() && SystemVersionAtLeast("4.1");
        if (!g_State->supported)
            ConsolePrintf("Warning, GameCenter is not supported on this device\n");
    }
    // Completions attach to the domain current when the request was made: a
    // reload unloads the one of an earlier request.
    if (CurrentThreadIsMainThread() && mono_domain_get() != nullptr)
        g_Domain = mono_domain_get();
    return *g_State;
}

bool CountArrivedImage(int GameCenterState::*counter, int count)
{
    GameCenterState& state = GetGameCenter();
    MutexAutoLock lock(state.mutex);
    if (++(state.*counter) != count)
        return false;
    state.*counter = 0;
    return true;
}

bool GameCenter::IsSupported()
{
    return GetGameCenter().supported;
}

void ResetGameCenter()
{
    WaitForGameKitCompletions();
    delete g_State;
    g_State = nullptr;
    ResultQueue& queue = GetResultQueue();
    MutexAutoLock lock(queue.mutex);
    queue.results.clear();
}

void RunWithManagedThread(std::function<void()> work)
{
    if (CurrentThreadIsMainThread())
    {
        work();
        return;
    }
    if (AttachCurrentThreadToMono(g_Domain) == 0)
    {
        // All four slots are held by other threads.
        RunOnMainThread(std::move(work));
        return;
    }
    work();
    DetachCurrentThreadFromMono();
}

void RunOnMainThread(std::function<void()> work)
{
    if (CurrentThreadIsMainThread())
        work();
    else
        GetMainRunLoop().PostEvent(&RunPosted, new std::function<void()>(std::move(work)));
}

void CallGameCenterPlatform(const char* method)
{
    CallByName(method, nullptr);
}

void CallGameCenterPlatform(const char* method, int value)
{
    void* arguments[1] = {&value};
    CallByName(method, arguments);
}

void CallGameCenterPlatformWithRecord(const char* method, MonoObject* record, int index)
{
    void* arguments[2] = {record != nullptr ? mono_object_unbox(record) : nullptr, &index};
    if (record == nullptr)
    {
        ErrorString(FormatString("Couldn't call method %s in class %s because its record class is not loaded.", method,
                                 kGameCenterPlatformName));
        return;
    }
    CallByName(method, arguments);
}

void CallGameCenterPlatformWithObject(const char* method, MonoObject* object)
{
    void* arguments[1] = {object};
    CallByName(method, arguments);
}

void CallGameCenterPlatformWithObject(const char* method, MonoObject* object, int index)
{
    void* arguments[2] = {object, &index};
    CallByName(method, arguments);
}

void QueueGameCenterResult(const char* methodName, int value)
{
    ResultQueue& queue = GetResultQueue();
    QueueLock lock(queue.mutex);
    queue.results.push_back(QueuedResult{methodName, value});
}

void DeliverGameCenterResult()
{
    ResultQueue& queue = GetResultQueue();
    QueueLock lock(queue.mutex);
    if (queue.results.empty())
        return;
    const QueuedResult result = queue.results.front();
    if (result.methodName != nullptr)
    {
        MonoMethod* found = queue.methods.Find(GameCenterPlatformClass(), result.methodName);
        int value = result.value;
        void* arguments[1] = {&value};
        CallFound(found, result.methodName, value == kGameCenterNoArgument ? nullptr : arguments);
    }
    // The callback may have queued more at the back; the front is still ours.
    queue.results.pop_front();
}

int GetQueuedGameCenterResultCount()
{
    ResultQueue& queue = GetResultQueue();
    MutexAutoLock lock(queue.mutex);
    return int(queue.results.size());
}
