#pragma once
// One state object per distinct render-state descriptor. Descriptors are
// compared byte for byte (they hold no unset padding), so equal descriptors
// give the same object and callers compare state by pointer. Objects live as
// long as the cache; the devices keep theirs for their whole life.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstring>
#include <utility>

template<class Descriptor>
struct DescriptorBytesLess
{
    bool operator()(const Descriptor& a, const Descriptor& b) const
    {
        return std::memcmp(&a, &b, sizeof(Descriptor)) < 0;
    }
};

template<class Descriptor, class State>
class RenderStateCache
{
public:
    // The stored state for the descriptor; makeState (descriptor -> State)
    // builds it, GL values included, the first time the descriptor is seen.
    template<class MakeState>
    State* FindOrCreate(const Descriptor& descriptor, MakeState makeState)
    {
        typename Map::iterator it = m_States.find(descriptor);
        if (it == m_States.end())
            it = m_States.insert(std::make_pair(descriptor, makeState(descriptor))).first;
        return &it->second;
    }

    size_t size() const { return m_States.size(); }

private:
    typedef map_labeled<Descriptor, State, kMemRenderer, DescriptorBytesLess<Descriptor>> Map;
    Map m_States;
};
