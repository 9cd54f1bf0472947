/*
 * Hands out wrapper records and numbered strong or weak handles to them, and is the installed
 * runtime from construction to destruction. Collection only clears a wrapper's alive flag; handle
 * lookups read that flag, so a weak handle starts to answer null while the record itself stays in
 * memory. Handle kinds, the live count and bad frees can be queried by tests.
 */
#pragma once
// Test double of the managed runtime behind objects' managed twins. Wrappers
// are plain records with a native-pointer field; Collect() frees every wrapper
// that no strong handle holds, as a full garbage collection would.

#include "Runtime/BaseClasses/ManagedTwinRuntime.h"

#include <map>
#include <memory>
#include <vector>

class FakeManagedRuntime : public ManagedTwinRuntime
{
public:
    struct Wrapper
    {
        Object* nativePointer;
        bool alive;
    };

    // The destructor installs null instead of restoring an earlier runtime, so lifetimes of two
    // fakes must not overlap.
    FakeManagedRuntime() { SetManagedTwinRuntime(this); }
    ~FakeManagedRuntime() override { SetManagedTwinRuntime(nullptr); }

    MonoObject* NewWrapper(Object* native)
    {
        // Each record has its own allocation because its address is handed out as the MonoObject
        // pointer and must survive growth of the vector.
        m_Wrappers.push_back(std::unique_ptr<Wrapper>(new Wrapper{native, true}));
        return reinterpret_cast<MonoObject*>(m_Wrappers.back().get());
    }
    static Wrapper& Of(MonoObject* managed) { return *reinterpret_cast<Wrapper*>(managed); }

    void Collect()
    {
        for (auto& wrapper : m_Wrappers)
        {
            bool held = false;
            for (const auto& handle : m_Handles)
                held = held || (handle.second.strong && handle.second.target == wrapper.get());
            // The dead record is kept, since weak handles still read its alive flag.
            if (!held)
                wrapper->alive = false;
        }
    }

    uint32_t CreateStrongHandle(MonoObject* object) override { return NewHandle(object, true); }
    uint32_t CreateWeakHandle(MonoObject* object) override { return NewHandle(object, false); }
    MonoObject* GetHandleTarget(uint32_t handle) override
    {
        auto found = m_Handles.find(handle);
        // An unknown or freed handle and a collected target both give null.
        if (found == m_Handles.end() || !found->second.target->alive)
            return nullptr;
        return reinterpret_cast<MonoObject*>(found->second.target);
    }
    void FreeHandle(uint32_t handle) override
    {
        if (m_Handles.erase(handle) == 0)
            ++m_BadFrees;
    }
    void ClearNativePointer(MonoObject* wrapper) override { Of(wrapper).nativePointer = nullptr; }

    bool IsStrong(uint32_t handle) const
    {
        auto found = m_Handles.find(handle);
        // An unknown handle is neither strong nor weak, so IsStrong and IsWeak both answer false
        // for it.
        return found != m_Handles.end() && found->second.strong;
    }
    bool IsWeak(uint32_t handle) const
    {
        auto found = m_Handles.find(handle);
        return found != m_Handles.end() && !found->second.strong;
    }
    // Handles to collected wrappers count until they are freed.
    size_t LiveHandleCount() const { return m_Handles.size(); }
    // Frees of handles that were never made or already freed.
    int BadFrees() const { return m_BadFrees; }

private:
    struct Handle
    {
        Wrapper* target;
        bool strong;
    };
    uint32_t NewHandle(MonoObject* object, bool strong)
    {
        m_Handles[m_NextHandle] = Handle{reinterpret_cast<Wrapper*>(object), strong};
        return m_NextHandle++;
    }

    std::vector<std::unique_ptr<Wrapper>> m_Wrappers;
    std::map<uint32_t, Handle> m_Handles;
    // Numbers start at 1, so 0 is not the first handle, and freeing does not return a number for
    // reuse. A second free of handle 1 therefore counts as bad instead of hitting a newer handle.
    uint32_t m_NextHandle = 1;
    int m_BadFrees = 0;
};
