/*
 * Sends the storage of standard containers to MallocLabeled and FreeLabeled, with the label fixed
 * at compile time. The allocator holds no state: when a container rebinds it to its node type the
 * label goes along, so allocation and release name the same label. The aliases at the end put it
 * into the usual containers.
 */
#pragma once
// Allocator of every standard container and string the engine uses. The label
// is a template argument; containers default to "STL".

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

template<class T, MemLabelId Label = kMemSTL>
class STLAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    // Needed because Label is a value, not a type: std::allocator_traits can only rebind by itself
    // when the other template arguments are types.
    template<class U>
    struct rebind
    {
        typedef STLAllocator<U, Label> other;
    };

    STLAllocator() noexcept {}
    template<class U>
    STLAllocator(const STLAllocator<U, Label>&) noexcept
    {
    }

    // Standard containers cannot take null: after the out-of-memory report
    // they get the standard exception.
    T* allocate(size_t n)
    {
        void* ptr = MallocLabeled(n * sizeof(T), 16, Label, kAllocateOptionNone, __FILE__, __LINE__);
        if (ptr == nullptr && n != 0)
            throw std::bad_alloc();
        return static_cast<T*>(ptr);
    }
    void deallocate(T* p, size_t) noexcept { FreeLabeled(p, Label); }

    static MemLabelId GetLabel() { return Label; }

    // Instances with one label are interchangeable, so containers may swap or move storage between
    // them.
    template<class U>
    bool operator==(const STLAllocator<U, Label>&) const noexcept
    {
        return true;
    }
    template<class U>
    bool operator!=(const STLAllocator<U, Label>&) const noexcept
    {
        return false;
    }
};

template<class T, MemLabelId Label = kMemSTL>
using vector_labeled = std::vector<T, STLAllocator<T, Label>>;

// The pair has to hold const K, as std::map requires the allocator's value type to match its own.
template<class K, class V, MemLabelId Label = kMemSTL, class Less = std::less<K>>
using map_labeled = std::map<K, V, Less, STLAllocator<std::pair<const K, V>, Label>>;

template<class K, MemLabelId Label = kMemSTL, class Less = std::less<K>>
using set_labeled = std::set<K, Less, STLAllocator<K, Label>>;

template<MemLabelId Label = kMemSTL>
using string_labeled = std::basic_string<char, std::char_traits<char>, STLAllocator<char, Label>>;
