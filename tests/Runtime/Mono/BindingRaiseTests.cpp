/*
 * Checks what managed code catches when a native binding raises, and that the raise unwinds the
 * binding's C++ frame on its way out. The fixture registers one binding that picks a raise
 * function by number; the managed Catch and Repeat lead to it and return the caught exception as
 * text, in the form type|code|message. The binding shares a destructor count and a mutex with the
 * last test, which looks at both after many raises to see that nothing was left behind.
 */
#include "Runtime/Mono/BindingRaise.h"

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts on through the whole process, so a test compares it with the value it read at its own
// start.
int g_Destroyed = 0;
Mutex g_BindingLock;

// Owns a labelled block, as engine objects a binding makes on its stack do.
class ScratchBlock
{
public:
    ScratchBlock() : m_Data(ORREX_MALLOC(kMemUtility, 4096)) {}
    ~ScratchBlock()
    {
        ORREX_FREE(kMemUtility, m_Data);
        ++g_Destroyed;
    }

private:
    void* m_Data;
};

// A binding that holds a destructible object, a heap string and a lock when it raises.
void RaiseBinding(int kind, MonoString* message)
{
    ScratchBlock scratch;
    MutexAutoLock lock(g_BindingLock);
    std::string text;
    ManagedStringToStdString(message, text);
    // No case ends in a break, because each raise leaves the function and control does not reach
    // the next label. A kind outside 0 to 5 returns normally.
    switch (kind)
    {
        case 0:
            ThrowNullReferenceForMissingObject();
        case 1:
            // The text goes in as an argument and not as the format, so a percent sign in a
            // message is copied as it stands.
            RaiseNullException("%s", text.c_str());
        case 2:
            RaiseOrrexException("%s", text.c_str());
        case 3:
            RaiseArgumentException("%s", text.c_str());
        case 4:
            RaiseIndexOutOfRangeException("%s", text.c_str());
        case 5:
            RaiseSecurityException("%s", text.c_str());
    }
}

class BindingRaiseTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterInternalCall("OrrexBindingTests.Raises::Raise", BindingEntry<&RaiseBinding>()); }

    void SetUp() override
    {
        ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
        // Looked up after the reload in each test, so no class pointer is carried over from before
        // one.
        m_Raises = MonoTestContext::TestClass("OrrexBindingTests", "Raises");
    }

    std::string Catch(int kind, const std::string& message)
    {
        // An int is passed by its address, a string as the object itself.
        void* arguments[2] = {&kind, NewManagedString(message.c_str())};
        return MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(m_Raises, "Catch", 2), arguments);
    }

    MonoClass* m_Raises = nullptr;
};

TEST_F(BindingRaiseTest, EachRaiseThrowsItsExceptionWithTheFormattedMessage)
{
    struct Case
    {
        int kind;
        std::string message;
        std::string expected;
    };
    const Case cases[] = {
        {0, "ignored", "System.NullReferenceException|80004003|"},
        {1, "(null)", "System.NullReferenceException|80004003|(null)"},
        {2, "Transform child out of bounds", "OrrexEngine.OrrexException|80004003|Transform child out of bounds"},
        {3, "Array needs 32 floats", "System.ArgumentException|80070057|Array needs 32 floats"},
        {4, "key 7", "System.IndexOutOfRangeException|80131508|key 7"},
        {5, "not readable", "System.Security.SecurityException|8013150A|not readable"},
        {2, "caf\xc3\xa9", "OrrexEngine.OrrexException|80004003|caf\xc3\xa9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Catch(c.kind, c.message), c.expected);
    }
}

TEST_F(BindingRaiseTest, MessagesAreCutAtTheBuffer)
{
    const std::string longText(6000, 'x');
    // Kind 0 takes no message and is left out. The last byte of the buffer is for the terminating
    // zero, so 6000 characters come back as kRaiseMessageBufferSize - 1 of them.
    for (int kind = 1; kind <= 5; ++kind)
    {
        SCOPED_TRACE(kind);
        std::string result = Catch(kind, longText);
        const std::string message = result.substr(result.rfind('|') + 1);
        EXPECT_EQ(message, std::string(kRaiseMessageBufferSize - 1, 'x'));
    }
    std::string exact(kRaiseMessageBufferSize - 1, 'y');
    std::string result = Catch(2, exact);
    EXPECT_EQ(result.substr(result.rfind('|') + 1), exact);
}

TEST_F(BindingRaiseTest, ARaiseRunsEveryDestructorAndReleasesItsLocks)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemUtility);
    const size_t before = allocator->GetAllocatedBytes();
    const int destroyedBefore = g_Destroyed;
    // Each raise has a 4096-byte block alive, so 2000 raises without destructors would leave
    // 8,192,000 bytes in the allocator.
    const int raises = 2000;
    int kind = 2;
    int count = raises;
    void* arguments[3] = {&kind, NewManagedString(std::string(300, 'z').c_str()), &count};
    std::string last = MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(m_Raises, "Repeat", 3), arguments);

    EXPECT_EQ(last, "OrrexEngine.OrrexException|80004003|" + std::string(300, 'z'));
    EXPECT_EQ(g_Destroyed - destroyedBefore, raises);
    EXPECT_EQ(allocator->GetAllocatedBytes(), before);
    bool lockFree = false;
    // Tried from another thread, because a mutex that lets its owner lock again would say yes to
    // the thread still holding it. The join comes before the result is read.
    std::thread([&] {
        lockFree = g_BindingLock.TryLock();
        if (lockFree)
            g_BindingLock.Unlock();
    }).join();
    EXPECT_TRUE(lockFree);
}
} // namespace
