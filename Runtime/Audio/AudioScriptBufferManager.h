#pragma once
// The managed float arrays the sound kit's threads hand to script callbacks:
// one set for the PCM reads of script-made clips (the kit's stream thread),
// one for script filters (the mixer thread). They are allocated in the domain
// current at construction and pinned, so native code may copy samples in and
// out directly, and a request of a length seen before makes no managed
// garbage.
//
// Each length gets an array of its own instead of one array whose length
// word is overwritten: the runtime's collector sizes objects from that word,
// and an array that looks shorter than its storage is swept although pinned,
// or has its tail handed to other objects.
//
// Made and destroyed on the main thread while the kit is closed. A callback
// holds its set's lock (GetPCMReadLock, GetDSPReadLock) from before it
// attaches to the set's domain until it is done with the array and the
// script; a reload of the scripting domain releases every array under those
// locks first (the domain is null then, and callbacks pass their block
// through) and makes them again in the new domain, so no callback ever
// touches an object or a domain that is gone.

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AudioScriptBufferManager
{
public:
    // Capacities in elements. The capacity-length arrays are made here, on
    // the main thread. Without a running managed runtime the holder has no
    // arrays and both accessors answer null.
    AudioScriptBufferManager(int pcmReadCapacity, int dspReadCapacity);
    // Frees every pinned handle: the arrays are collected once no script
    // holds them.
    ~AudioScriptBufferManager();
    AudioScriptBufferManager(const AudioScriptBufferManager&) = delete;
    AudioScriptBufferManager& operator=(const AudioScriptBufferManager&) = delete;

    // An array of exactly min(count, capacity) elements, the same object for
    // the same length every time: a caller whose request is larger serves it
    // in pieces of the length it gets back. The elements keep what the last
    // callback of that length left. A length not seen before allocates once
    // (null when the runtime refuses); the calling thread must be attached to
    // the runtime, as it is to run the script callback.
    // The caller holds the set's lock.
    MonoArray* GetPCMReadArray(size_t count) { return m_PCMRead.Get(count); }
    MonoArray* GetDSPReadArray(size_t count) { return m_DSPRead.Get(count); }

    Mutex& GetPCMReadLock() { return m_PCMRead.lock; }
    Mutex& GetDSPReadLock() { return m_DSPRead.lock; }
    // The domain the set's arrays belong to, which callbacks attach to; null
    // without a runtime and while a reload has the arrays released. The
    // caller holds the set's lock.
    MonoDomain* GetPCMReadDomain() const { return m_PCMRead.domain; }
    MonoDomain* GetDSPReadDomain() const { return m_DSPRead.domain; }

    // Main thread, around a reload of the scripting domain: every array is
    // unpinned while its domain still exists, then made again in the domain
    // current after the reload.
    void ReleaseForDomainReload();
    void RemakeAfterDomainReload();

    int GetPCMReadCapacity() const { return int(m_PCMRead.capacity); }
    int GetDSPReadCapacity() const { return int(m_DSPRead.capacity); }

private:
    struct PinnedArray
    {
        MonoArray* array;
        uint32_t handle;
        size_t length;
        uint64_t lastUse;
    };
    struct ArraySet
    {
        Mutex lock;
        MonoDomain* domain = nullptr;
        size_t capacity = 0;
        uint64_t uses = 0;
        std::vector<PinnedArray> arrays;

        MonoArray* Get(size_t count);
        void Release();
        // In the current domain, with the capacity-length array made.
        void Make();
    };

    ArraySet m_PCMRead;
    ArraySet m_DSPRead;
};
