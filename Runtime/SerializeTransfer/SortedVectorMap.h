#pragma once
// A map kept as a vector of (key, value) pairs sorted by key and searched by
// binary search: small, cache-friendly tables that are read far more often
// than they change.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <algorithm>
#include <functional>
#include <utility>

template<class Key, class Value, class Less = std::less<Key>, MemLabelId Label = kMemSerialization>
class SortedVectorMap
{
public:
    typedef std::pair<Key, Value> value_type;
    typedef typename vector_labeled<value_type, Label>::iterator iterator;
    typedef typename vector_labeled<value_type, Label>::const_iterator const_iterator;

    iterator begin() { return m_Items.begin(); }
    iterator end() { return m_Items.end(); }
    const_iterator begin() const { return m_Items.begin(); }
    const_iterator end() const { return m_Items.end(); }
    size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    void clear() { m_Items.clear(); }
    void reserve(size_t n) { m_Items.reserve(n); }

    const_iterator find(const Key& key) const
    {
        const_iterator at = std::lower_bound(m_Items.begin(), m_Items.end(), key, KeyLess());
        return at != m_Items.end() && !Less()(key, at->first) ? at : m_Items.end();
    }
    iterator find(const Key& key)
    {
        iterator at = std::lower_bound(m_Items.begin(), m_Items.end(), key, KeyLess());
        return at != m_Items.end() && !Less()(key, at->first) ? at : m_Items.end();
    }

    // The value of key, inserted default-constructed when absent.
    Value& operator[](const Key& key)
    {
        iterator at = std::lower_bound(m_Items.begin(), m_Items.end(), key, KeyLess());
        if (at == m_Items.end() || Less()(key, at->first))
            at = m_Items.insert(at, value_type(key, Value()));
        return at->second;
    }

    // False (and the map unchanged) when the key is present.
    bool insert(const Key& key, const Value& value)
    {
        iterator at = std::lower_bound(m_Items.begin(), m_Items.end(), key, KeyLess());
        if (at != m_Items.end() && !Less()(key, at->first))
            return false;
        m_Items.insert(at, value_type(key, value));
        return true;
    }

    void erase(iterator at) { m_Items.erase(at); }

private:
    struct KeyLess
    {
        bool operator()(const value_type& item, const Key& key) const { return Less()(item.first, key); }
    };

    vector_labeled<value_type, Label> m_Items;
};
