#pragma once
// Strings between native UTF-8 and managed UTF-16. Free of shared state but
// the string layout, measured once; any thread attached to the runtime may
// call them. New strings are made in the
// current domain.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Mono/MonoTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Up to this many UTF-16 units, all below 128, are narrowed on the stack
// without the runtime's conversion.
const int kManagedStringStackConversionLimit = 256;

// A managed string's UTF-8 text for the length of one call, with no heap
// string when it is short and ASCII: bindings that only look a name up
// read it through this. Null and what the runtime cannot convert give "".
class ManagedStringText
{
public:
    explicit ManagedStringText(MonoString* string);
    ~ManagedStringText();
    ManagedStringText(const ManagedStringText&) = delete;
    ManagedStringText& operator=(const ManagedStringText&) = delete;

    std::string_view View() const { return m_View; }

private:
    char m_Buffer[kManagedStringStackConversionLimit];
    // The runtime's conversion of a long or non-ASCII string, or null.
    char* m_Converted = nullptr;
    std::string_view m_View;
};

namespace ManagedStringsDetail
{
// Where a string's first unit lies from its start, its 32-bit length right
// before it: taken from the first string read (0 until then), so that names
// looked up every call are read without a call into the runtime.
extern std::atomic<int> gUnitsOffset;
std::u16string_view MeasureStringUnits(MonoString* string);

// The units of a non-null string at a measured offset: no call, for paths
// that must stay without one.
inline std::u16string_view UnitsAt(MonoString* string, int offset)
{
    const char* start = reinterpret_cast<const char*>(string);
    int32_t length;
    std::memcpy(&length, start + offset - sizeof(length), sizeof(length));
    return std::u16string_view(reinterpret_cast<const char16_t*>(start + offset), size_t(length));
}
} // namespace ManagedStringsDetail

// A managed string's UTF-16 units in place, valid while the string is
// reachable and unmoved (for the length of one call); null gives none.
inline std::u16string_view ManagedStringUnits(MonoString* string)
{
    if (string == nullptr)
        return std::u16string_view();
    const int offset = ManagedStringsDetail::gUnitsOffset.load(std::memory_order_relaxed);
    if (offset == 0)
        return ManagedStringsDetail::MeasureStringUnits(string);
    return ManagedStringsDetail::UnitsAt(string, offset);
}
// Whether every unit is below 128, so the units read as ASCII bytes.
bool IsAsciiUnits(std::u16string_view units);

// Null gives "". A string the runtime cannot convert (a lone surrogate) also gives "".
std::string ManagedStringToUtf8(MonoString* string);
// The same into the caller's string, the form the bindings use.
void ManagedStringToStdString(MonoString* string, std::string& output);

// Never null: text that is not valid UTF-8 (or a null text) gives a new empty string.
MonoString* NewManagedString(const char* utf8);
MonoString* ManagedStringFromCString(const char* utf8);
MonoString* ManagedStringFromStdString(const std::string& utf8);
// Copies length bytes into a terminated temporary buffer first; the string
// ends at the first NUL byte.
MonoString* NewManagedStringFromBytes(const char* bytes, size_t length);
MonoArray* NewManagedStringArray(const vector_labeled<std::string>& strings);

std::string GetManagedClassName(MonoClass* klass);
std::string GetManagedClassNamespace(MonoClass* klass);
