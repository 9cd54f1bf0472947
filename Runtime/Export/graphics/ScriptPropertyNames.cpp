#include "Runtime/Export/graphics/ScriptPropertyNames.h"

#include "Runtime/Mono/ManagedStrings.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Scripts name the same few properties every frame; a small cache of each
// thread's recent names, compared by their UTF-16 units, spares them the
// conversion and the locked look-up of the name map.
const size_t kCachedUnits = 22;
const uint32_t kCacheBits = 6;
const uint32_t kCacheSlots = 1u << kCacheBits;

// One cache line each, so that the units never straddle two.
struct alignas(64) CachedName
{
    const MonoString* string; // the string object last stored here
    uint32_t generation;      // FastPropertyName's generation + 1; 0 for an empty slot
    uint32_t length;
    int32_t id;
    char16_t units[kCachedUnits];
};

// By text, for names built at run time (a new string each time).
thread_local CachedName t_Cache[kCacheSlots];
// By string object: a script passes the same literal every call, and its
// address picks the slot before any of its text is read. The text is still
// compared, as a collection may leave another string at that address.
thread_local CachedName t_ByAddress[kCacheSlots];

uint32_t AddressSlot(const MonoString* name)
{
    // Objects are 8-aligned and strings take at least 24 bytes.
    return uint32_t(reinterpret_cast<uintptr_t>(name) >> 3) & (kCacheSlots - 1);
}

// A few units and the length, not every unit: property names mostly share
// their first units ("_"), and a full hash costs more than the look-up saves.
uint32_t HashUnits(std::u16string_view units)
{
    const size_t length = units.size();
    if (length == 0)
        return 0;
    const uint32_t mixed = uint32_t(length) ^ (uint32_t(units[length - 1]) << 6) ^
                           (uint32_t(units[length / 2]) << 13) ^ (uint32_t(units[length > 1 ? 1 : 0]) << 20);
    return (mixed * 2654435761u) >> (32 - kCacheBits);
}

// Four units a step, the last step overlapping the one before: a library
// compare costs more than these few units.
__attribute__((always_inline)) inline bool SameUnits(const char16_t* cached, std::u16string_view units)
{
    const size_t length = units.size();
    if (length < 4)
    {
        for (size_t i = 0; i < length; ++i)
            if (cached[i] != units[i])
                return false;
        return true;
    }
    for (size_t i = 0;; i += 4)
    {
        if (i > length - 4)
            i = length - 4;
        uint64_t left;
        uint64_t right;
        memcpy(&left, cached + i, sizeof(left));
        memcpy(&right, units.data() + i, sizeof(right));
        if (left != right)
            return false;
        if (i == length - 4)
            return true;
    }
}

int LookUpName(MonoString* name)
{
    const ManagedStringText text(name);
    const std::string_view view = text.View();
    // FastPropertyName wants a terminated text.
    char terminated[kManagedStringStackConversionLimit];
    if (view.size() < sizeof(terminated))
    {
        memcpy(terminated, view.data(), view.size());
        terminated[view.size()] = '\0';
        return FastPropertyName().Init(terminated);
    }
    return FastPropertyName().Init(std::string(view).c_str());
}

__attribute__((always_inline)) inline bool Holds(const CachedName& slot, uint32_t generation,
                                                std::u16string_view units)
{
    return slot.generation == generation && slot.length == units.size() && SameUnits(slot.units, units);
}

// Everything past the address cache: null, long names, the text cache and
// the name map. Out of line, so that the common path makes no call.
__attribute__((noinline)) int LookUpSlowly(MonoString* name)
{
    if (name == nullptr)
        return -1;
    const std::u16string_view units = ManagedStringUnits(name);
    if (units.size() > kCachedUnits)
        return LookUpName(name);
    const uint32_t generation = FastPropertyName::GetGeneration() + 1;
    CachedName& slot = t_Cache[HashUnits(units)];
    if (!Holds(slot, generation, units))
    {
        const int id = LookUpName(name);
        slot.generation = generation;
        slot.length = uint32_t(units.size());
        slot.id = id;
        memcpy(slot.units, units.data(), units.size() * sizeof(char16_t));
    }
    slot.string = name;
    t_ByAddress[AddressSlot(name)] = slot;
    return slot.id;
}
} // namespace

int PropertyNameToID(MonoString* name)
{
    const CachedName& recent = t_ByAddress[AddressSlot(name)];
    // The layout is measured by the first string read (in the slow path).
    const int offset = ManagedStringsDetail::gUnitsOffset.load(std::memory_order_relaxed);
    if (name != nullptr && recent.string == name && offset != 0 &&
        Holds(recent, FastPropertyName::GetGeneration() + 1, ManagedStringsDetail::UnitsAt(name, offset)))
        return recent.id;
    return LookUpSlowly(name);
}
