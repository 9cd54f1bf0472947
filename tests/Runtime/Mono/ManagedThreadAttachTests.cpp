/*
 * Checks attaching native threads to the Mono runtime: managed calls from them, the limit on
 * attached threads, and nested attaches. Attaching returns a thread ID, or 0 when refused;
 * detaching returns whether the thread had an attach to undo. The tests run short-lived threads
 * and join them before reading what they wrote, so plain locals carry the results. HeldThreads
 * keeps several threads attached at once, so that the limit can be reached.
 */
#include "Runtime/Mono/ManagedThreadAttach.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
class ManagedThreadAttachTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
        // Looked up after the reload, so that the method belongs to the assemblies just loaded.
        m_Add = MonoTestContext::TestMethod(MonoTestContext::TestClass("OrrexHostTests", "Values"), "Add", 2);
    }

    // Runs managed code on the calling thread.
    int CallAdd(int a, int b)
    {
        // Mono takes value-type arguments by address and returns the int boxed. An exception or a
        // null result becomes -1, which no sum in these tests equals.
        void* arguments[2] = {&a, &b};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(m_Add, nullptr, arguments, &exception);
        return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
    }

    MonoMethod* m_Add = nullptr;
};

// Threads that attach, then wait until released before detaching.
class HeldThreads
{
public:
    // Returns once all count threads have tried to attach. A refused thread records false, so the
    // wait ends even when some fail.
    HeldThreads(int count, MonoDomain* domain)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Threads.emplace_back([this, domain] {
                ThreadID id = AttachCurrentThreadToMono(domain);
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Attached.push_back(id != 0);
                m_Changed.notify_all();
                // Waiting gives up the mutex, so the other threads can record their results. The
                // condition also covers a release that came before the wait.
                m_Changed.wait(lock, [this] { return m_Released; });
                lock.unlock();
                if (id != 0)
                    DetachCurrentThreadFromMono();
            });
        }
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this, count] { return int(m_Attached.size()) == count; });
    }
    // The flag is set under the mutex so that no thread can check it, miss the notification and
    // sleep on. Joining here ensures that the threads have detached and no longer use the members.
    ~HeldThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Released = true;
        }
        m_Changed.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    int AttachedCount()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int count = 0;
        for (bool attached : m_Attached)
            count += attached;
        return count;
    }

private:
    std::mutex m_Mutex;
    // Serves both directions, attach results to the constructor and the release to the threads,
    // hence notify_all.
    std::condition_variable m_Changed;
    std::vector<bool> m_Attached;
    bool m_Released = false;
    std::vector<std::thread> m_Threads;
};

TEST_F(ManagedThreadAttachTest, AttachedThreadCallsManagedCode)
{
    MonoDomain* domain = mono_domain_get();
    int result = 0;
    bool detached = false;
    std::thread([&] {
        ThreadID id = AttachCurrentThreadToMono(domain);
        EXPECT_TRUE(id != 0 && EqualsCurrentThreadID(id));
        result = CallAdd(2, 40);
        detached = DetachCurrentThreadFromMono();
    }).join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(detached);
}

TEST_F(ManagedThreadAttachTest, AFifthThreadIsRefused)
{
    MonoDomain* domain = mono_domain_get();
    {
        // The inner scope ends by joining these threads, which frees their slots before the second
        // group starts.
        HeldThreads four(kMaxAttachedManagedThreads, domain);
        EXPECT_EQ(four.AttachedCount(), 4);
        // Both locals start with the opposite of the expected value, so a result never written
        // would fail.
        ThreadID fifth = 1;
        bool detachedFifth = true;
        std::thread([&] {
            fifth = AttachCurrentThreadToMono(domain);
            detachedFifth = DetachCurrentThreadFromMono();
        }).join();
        EXPECT_EQ(fifth, ThreadID(0));
        EXPECT_FALSE(detachedFifth) << "a refused thread is not in the table";
    }
    // Once the four detached, their slots are free again.
    HeldThreads again(kMaxAttachedManagedThreads, domain);
    EXPECT_EQ(again.AttachedCount(), 4);
}

TEST_F(ManagedThreadAttachTest, NestedAttachesAreCountedAndTheMainThreadStaysAttached)
{
    MonoDomain* domain = mono_domain_get();
    // The count goes 1, 2 with the attaches and 1, 0 with the detaches; a third detach finds
    // nothing and returns false.
    std::thread([&] {
        EXPECT_NE(AttachCurrentThreadToMono(domain), ThreadID(0));
        EXPECT_NE(AttachCurrentThreadToMono(domain), ThreadID(0));
        EXPECT_TRUE(DetachCurrentThreadFromMono());
        EXPECT_EQ(CallAdd(1, 1), 2) << "still attached after the inner detach";
        EXPECT_TRUE(DetachCurrentThreadFromMono());
        EXPECT_FALSE(DetachCurrentThreadFromMono());
    }).join();

    // The main thread may pair attach and detach like any other, yet managed calls must still work
    // on it afterwards.
    EXPECT_NE(AttachCurrentThreadToMono(domain), ThreadID(0));
    EXPECT_TRUE(DetachCurrentThreadFromMono());
    EXPECT_EQ(CallAdd(3, 4), 7) << "the runtime's main thread is never detached";
}
} // namespace
