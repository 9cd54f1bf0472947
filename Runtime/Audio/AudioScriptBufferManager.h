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
// Made and destroyed on the main thread while the kit is closed; the
// accessors run on the kit's threads and take no lock (each set serves one
// kind of callback, and the kit runs one callback of each kind at a time).

#include "Runtime/Mono/MonoTypes.h"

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
    MonoArray* GetPCMReadArray(size_t count) { return m_PCMRead.Get(count); }
    MonoArray* GetDSPReadArray(size_t count) { return m_DSPRead.Get(count); }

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
        MonoDomain* domain = nullptr;
        size_t capacity = 0;
        uint64_t uses = 0;
        std::vector<PinnedArray> arrays;

        MonoArray* Get(size_t count);
        void Release();
    };

    ArraySet m_PCMRead;
    ArraySet m_DSPRead;
};
