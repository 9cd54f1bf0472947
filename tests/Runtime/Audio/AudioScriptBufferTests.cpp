// The script sample buffers on the real managed runtime: lengths, capacities,
// arrays that survive a full collection while pinned, and the pinned handles
// each kit close gives back.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
const bool g_Installed = (MonoTestContext::Install(TestPath(ORREX_TEST_ASSEMBLY_DIR), {}), true);

float* Elements(MonoArray* array)
{
    return mono_array_addr(array, float, 0);
}

uint32_t WeakReference(MonoArray* array)
{
    return mono_gchandle_new_weakref(reinterpret_cast<MonoObject*>(array), false);
}

// The length as scripts see it.
int ManagedLength(MonoArray* array)
{
    MonoMethod* getLength = mono_class_get_method_from_name(mono_get_array_class(), "get_Length", 0);
    MonoObject* exception = nullptr;
    MonoObject* boxed = mono_runtime_invoke(getLength, array, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
}
} // namespace

TEST(AudioScriptBuffers, EachRequestGetsExactlyItsLengthUpToCapacityFromOneArrayPerLength)
{
    AudioScriptBufferManager buffers(4096, 2048);
    MonoArray* pcm2048 = buffers.GetPCMReadArray(2048);
    ASSERT_NE(pcm2048, nullptr);
    EXPECT_EQ(ManagedLength(pcm2048), 2048);
    Elements(pcm2048)[2047] = -0.5f;

    MonoArray* pcm1024 = buffers.GetPCMReadArray(1024);
    ASSERT_NE(pcm1024, nullptr);
    EXPECT_EQ(ManagedLength(pcm1024), 1024);
    // The same length again: the same object, its samples as left.
    EXPECT_EQ(buffers.GetPCMReadArray(2048), pcm2048);
    EXPECT_EQ(Elements(pcm2048)[2047], -0.5f);

    // Above capacity: the capacity-length array; the caller takes the rest in pieces.
    EXPECT_EQ(ManagedLength(buffers.GetPCMReadArray(9000)), 4096);
    EXPECT_EQ(buffers.GetPCMReadArray(9000), buffers.GetPCMReadArray(4096));

    MonoArray* dsp = buffers.GetDSPReadArray(512);
    ASSERT_NE(dsp, nullptr);
    EXPECT_NE(dsp, pcm2048);
    EXPECT_EQ(ManagedLength(dsp), 512);
    EXPECT_EQ(ManagedLength(buffers.GetDSPReadArray(100000)), 2048);
    EXPECT_EQ(ManagedLength(buffers.GetDSPReadArray(0)), 0);
}

TEST(AudioScriptBuffers, ArraysInUseSurviveAFullCollectionAndKeepTheirAddress)
{
    // Large (4096 floats) and small arrays sit in different parts of the
    // collector's heap; both must stay where native code writes.
    AudioScriptBufferManager buffers(4096, 6144);
    std::vector<MonoArray*> arrays = {buffers.GetPCMReadArray(4096), buffers.GetPCMReadArray(1024),
                                      buffers.GetPCMReadArray(7), buffers.GetDSPReadArray(2048)};
    std::vector<uint32_t> weak;
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        Elements(arrays[i])[0] = float(i + 1);
        weak.push_back(WeakReference(arrays[i]));
    }
    // Garbage to make the collector move and reuse memory.
    for (int i = 0; i < 2000; ++i)
        mono_array_new(mono_domain_get(), mono_get_single_class(), uintptr_t(16 + i % 3000));
    mono_gc_collect(mono_gc_max_generation());
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(reinterpret_cast<MonoArray*>(mono_gchandle_get_target(weak[i])), arrays[i]);
        EXPECT_EQ(Elements(arrays[i])[0], float(i + 1));
        mono_gchandle_free(weak[i]);
    }
    EXPECT_EQ(buffers.GetPCMReadArray(1024), arrays[1]);
}

TEST(AudioScriptBuffers, EachInitialisationSizesThemFromTheKitAndCloseReleasesThem)
{
    AudioManager* manager = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(manager->GetScriptBuffers(), nullptr);
    ASSERT_TRUE(manager->InitSoundSystem());
    AudioScriptBufferManager* buffers = manager->GetScriptBuffers();
    ASSERT_NE(buffers, nullptr);
    unsigned int length = 0;
    int count = 0;
    manager->GetSoundSystem()->GetDSPBufferSize(&length, &count);
    int output = 0, maxInput = 0;
    manager->GetSoundSystem()->GetSoftwareFormat(nullptr, nullptr, &output, &maxInput, nullptr, nullptr);
    EXPECT_EQ(buffers->GetPCMReadCapacity(), 4096);
    EXPECT_EQ(buffers->GetDSPReadCapacity(), int(length) * std::max(output, maxInput));

    // Weak references tell whether a closed holder's arrays can be collected.
    std::vector<uint32_t> weak;
    for (int reload = 0; reload < 100; ++reload)
    {
        AudioScriptBufferManager* current = manager->GetScriptBuffers();
        ASSERT_NE(current, nullptr);
        weak.push_back(WeakReference(current->GetPCMReadArray(4096)));
        weak.push_back(WeakReference(current->GetPCMReadArray(1024)));
        weak.push_back(WeakReference(current->GetDSPReadArray(256)));
        manager->ReloadSoundSystem();
    }
    manager->CloseSoundSystem();
    EXPECT_EQ(manager->GetScriptBuffers(), nullptr);

    mono_gc_collect(mono_gc_max_generation());
    int alive = 0;
    for (uint32_t handle : weak)
    {
        alive += mono_gchandle_get_target(handle) != nullptr ? 1 : 0;
        mono_gchandle_free(handle);
    }
    // The native stack is scanned conservatively, so a stray one may stay.
    EXPECT_LE(alive, 4) << "of " << weak.size() << " arrays of closed holders";
    Object::DestroyLocked(manager);
}
