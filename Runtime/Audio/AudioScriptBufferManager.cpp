#include "Runtime/Audio/AudioScriptBufferManager.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"

#include <algorithm>

namespace
{
// A kit asks for a few fixed block lengths; past this many the least recently
// used array is unpinned.
const size_t kMaxArraysPerSet = 8;

bool ManagedRuntimeIsLive()
{
    return IsManagedRuntimeStarted() && !mono_runtime_is_shutting_down();
}
} // namespace

AudioScriptBufferManager::AudioScriptBufferManager(int pcmReadCapacity, int dspReadCapacity)
{
    m_PCMRead.capacity = size_t(std::max(pcmReadCapacity, 0));
    m_DSPRead.capacity = size_t(std::max(dspReadCapacity, 0));
    m_PCMRead.Make();
    m_DSPRead.Make();
}

AudioScriptBufferManager::~AudioScriptBufferManager()
{
    m_PCMRead.Release();
    m_DSPRead.Release();
}

void AudioScriptBufferManager::ReleaseForDomainReload()
{
    m_PCMRead.Release();
    m_DSPRead.Release();
}

void AudioScriptBufferManager::RemakeAfterDomainReload()
{
    m_PCMRead.Make();
    m_DSPRead.Make();
}

void AudioScriptBufferManager::ArraySet::Make()
{
    MutexAutoLock hold(lock);
    domain = ManagedRuntimeIsLive() ? mono_domain_get() : nullptr;
    if (domain != nullptr)
        Get(capacity);
}

MonoArray* AudioScriptBufferManager::ArraySet::Get(size_t count)
{
    if (domain == nullptr)
        return nullptr;
    const size_t length = std::min(count, capacity);
    ++uses;
    for (PinnedArray& pinned : arrays)
        if (pinned.length == length)
        {
            pinned.lastUse = uses;
            return pinned.array;
        }

    MonoArray* array = mono_array_new(domain, mono_get_single_class(), uintptr_t(length));
    if (array == nullptr)
        return nullptr;
    if (arrays.size() >= kMaxArraysPerSet)
    {
        auto oldest = std::min_element(arrays.begin(), arrays.end(), [](const PinnedArray& a, const PinnedArray& b) {
            return a.lastUse < b.lastUse;
        });
        mono_gchandle_free(oldest->handle);
        arrays.erase(oldest);
    }
    arrays.push_back(PinnedArray{array, mono_gchandle_new(reinterpret_cast<MonoObject*>(array), true), length, uses});
    return array;
}

void AudioScriptBufferManager::ArraySet::Release()
{
    // Waits for a callback that is using an array of the set.
    MutexAutoLock hold(lock);
    // At quit the runtime may be gone already, and its handles with it.
    if (ManagedRuntimeIsLive())
        for (PinnedArray& pinned : arrays)
            mono_gchandle_free(pinned.handle);
    arrays.clear();
    domain = nullptr;
}
