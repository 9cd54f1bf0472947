// OrrexEngine.Behaviour and OrrexEngine.MonoBehaviour bindings on the running
// player, where a script's own tests cannot reach: raw managed booleans, and
// what many failed calls leave behind in the engine's memory.
#include "PlayerBindingTestContext.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
using Orrex::Component;

// Sums over every allocator slot, passing over null ones, so a leak shows in the total whichever
// allocator served it.
size_t AllocatedByAllLabels()
{
    MemoryManager& memory = GetMemoryManager();
    size_t total = 0;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
        if (BaseAllocator* allocator = memory.GetAllocatorAt(i))
            total += allocator->GetAllocatedBytes();
    return total;
}

class BehaviourBindingsTest : public PlayerBindingTest
{
protected:
    // The cast is unchecked, so kTestSpotLightClassID has to stay a class that derives from
    // Behaviour.
    Behaviour& AddLight(Orrex::GameObject& gameObject)
    {
        std::string error;
        Component* light = AddComponent(gameObject, kTestSpotLightClassID, nullptr, &error);
        EXPECT_NE(nullptr, light) << error;
        return *static_cast<Behaviour*>(light);
    }
};

TEST_F(BehaviourBindingsTest, AnyNonZeroManagedBooleanEnables)
{
    Behaviour& light = AddLight(NewGameObject("Lamp"));
    MonoObject* wrapper = Wrapper(light);
    MonoMethod* setEnabled =
        mono_class_get_method_from_name(GetMonoManager().FindEngineClassByName("Behaviour"), "set_enabled", 1);
    // Raw managed booleans other than 1, as native or unsafe code can make them.
    for (uint8_t raw : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(0xFF), uint8_t(0)})
    {
        SCOPED_TRACE(int(raw));
        // Mono takes value-type arguments by address, so the byte reaches the setter exactly as it
        // stands, without being turned into 0 or 1 on the way.
        void* arguments[] = {&raw};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(setEnabled, wrapper, arguments, &exception);
        EXPECT_EQ(nullptr, exception);
        // The native flag and the managed getter must agree: 2 and 0xFF read as true, and the
        // closing 0 shows that an enabled light can be switched off again.
        EXPECT_EQ(raw != 0, light.GetEnabled());
        EXPECT_EQ(raw != 0, BoolResult(CallEngine("Behaviour", "get_enabled", wrapper)));
    }
}

TEST_F(BehaviourBindingsTest, ManyFailedCallsOnADestroyedBehaviourLeaveNoMemoryBehind)
{
    Orrex::GameObject& gameObject = NewGameObject("Doomed");
    // The wrapper is fetched while the light still lives; after the destruction below it is a
    // managed object without a native one.
    MonoObject* wrapper = Wrapper(AddLight(gameObject));
    DestroyObjectImmediateChecked(&gameObject, false);

    MonoMethod* startCoroutine = mono_class_get_method_from_name(
        GetMonoManager().FindEngineClassByName("MonoBehaviour"), "StartCoroutine", 2);
    MonoMethod* invoke =
        mono_class_get_method_from_name(GetMonoManager().FindEngineClassByName("MonoBehaviour"), "Invoke", 2);
    // With a name this long each native copy needs the heap, so a copy that a raise failed to
    // release would add to the byte count.
    MonoString* name = String("A coroutine name long enough to leave the small-string buffer");
    float delay = 1.0f;
    // A warm-up call, so that first-use allocations are not counted.
    MonoObject* exception = nullptr;
    void* startArguments[] = {name, nullptr};
    mono_runtime_invoke(startCoroutine, wrapper, startArguments, &exception);
    ASSERT_NE(nullptr, exception);

    const size_t before = AllocatedByAllLabels();
    for (int i = 0; i < 10000; ++i)
    {
        // Cleared before each call, so that the assertion after it sees this call's exception and
        // not the one before.
        exception = nullptr;
        mono_runtime_invoke(startCoroutine, wrapper, startArguments, &exception);
        ASSERT_NE(nullptr, exception);
        exception = nullptr;
        void* invokeArguments[] = {name, &delay};
        mono_runtime_invoke(invoke, wrapper, invokeArguments, &exception);
        ASSERT_NE(nullptr, exception);
    }
    // The totals must match to the byte after 20000 failed calls, so even a single lost allocation
    // fails the test.
    EXPECT_EQ(before, AllocatedByAllLabels());
    // Confirms that the calls fail because the object is missing and not for some other reason.
    EXPECT_EQ(kMissingObject, CallEngine("MonoBehaviour", "StartCoroutine", wrapper, {name, nullptr}).raised);
}
} // namespace
