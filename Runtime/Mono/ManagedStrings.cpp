/*
 * Moves text between managed UTF-16 and native UTF-8, with a short path for ASCII and the
 * runtime's converters for the rest. Reading out goes through ManagedStringText, which narrows
 * into its own buffer or holds a runtime-allocated copy until destroyed; the std::string functions
 * copy from its view. The functions that make strings funnel into NewManagedString, which settles
 * null and unconvertible text. MeasureStringUnits fills the one shared value, the unit offset that
 * the inline readers use.
 */
#include "Runtime/Mono/ManagedStrings.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>
#include <cstring>

namespace
{
typedef uint16_t EightUnits __attribute__((vector_size(16)));
typedef uint8_t EightBytes __attribute__((vector_size(8)));

// Eight units a step, the last step overlapping the one before: names looked
// up every frame are short ASCII. The vector types narrow with one pack.
bool NarrowAscii(const mono_unichar2* units, int length, char* buffer)
{
    // Shorter strings have no full block to load, and length - 8 would be negative, so they go
    // unit by unit.
    if (length < 8)
    {
        for (int i = 0; i < length; ++i)
        {
            if (units[i] >= 128)
                return false;
            buffer[i] = char(units[i]);
        }
        return true;
    }
    for (int i = 0;; i += 8)
    {
        // Pulls the last block back to end exactly at length. For length 11 the blocks start at 0
        // and 3, and units 3 to 7 are written twice with the same bytes; for length 16 they start
        // at 0 and 8.
        if (i > length - 8)
            i = length - 8;
        uint64_t words[2];
        std::memcpy(words, units + i, sizeof(words));
        // Tests eight units at once against 0xFF80 each: 0x0041 leaves 0 and passes, 0x00E9 leaves
        // 0x0080 and fails.
        if (((words[0] | words[1]) & 0xFF80FF80FF80FF80ull) != 0)
            return false;
        EightUnits block;
        std::memcpy(&block, words, sizeof(block));
        const EightBytes narrowed = __builtin_convertvector(block, EightBytes);
        std::memcpy(buffer + i, &narrowed, sizeof(narrowed));
        if (i == length - 8)
            return true;
    }
}
} // namespace

std::atomic<int> ManagedStringsDetail::gUnitsOffset{0};

std::u16string_view ManagedStringsDetail::MeasureStringUnits(MonoString* string)
{
    static_assert(sizeof(mono_unichar2) == sizeof(char16_t), "UTF-16 units");
    const char* start = reinterpret_cast<const char*>(string);
    const char* units = reinterpret_cast<const char*>(mono_string_chars(string));
    const int32_t length = mono_string_length(string);
    // Kept only when the length is where the inline read expects it.
    const ptrdiff_t offset = units - start;
    // No length is -1, so an offset outside the range below never matches; gUnitsOffset then stays
    // as it was, and while it is 0 the next read measures again. The lower bound keeps the
    // four-byte read from starting before the string object.
    int32_t stored = -1;
    if (offset >= ptrdiff_t(sizeof(stored)) && offset < 256)
        std::memcpy(&stored, units - sizeof(stored), sizeof(stored));
    if (stored == length)
        gUnitsOffset.store(int(offset), std::memory_order_relaxed);
    return std::u16string_view(reinterpret_cast<const char16_t*>(units), size_t(length));
}

bool IsAsciiUnits(std::u16string_view units)
{
    const size_t length = units.size();
    // The length is unsigned, so length - 8 would wrap for shorter strings. An empty string counts
    // as ASCII.
    if (length < 8)
    {
        for (char16_t unit : units)
        {
            if (unit >= 128)
                return false;
        }
        return true;
    }
    // Eight units a step, the last step overlapping the one before.
    for (size_t i = 0;; i += 8)
    {
        if (i > length - 8)
            i = length - 8;
        uint64_t words[2];
        std::memcpy(words, units.data() + i, sizeof(words));
        if (((words[0] | words[1]) & 0xFF80FF80FF80FF80ull) != 0)
            return false;
        if (i == length - 8)
            return true;
    }
}

ManagedStringText::ManagedStringText(MonoString* string)
{
    if (string == nullptr)
        return;
    const int length = mono_string_length(string);
    const mono_unichar2* units = mono_string_chars(string);
    // The limit is tested first because NarrowAscii writes up to length bytes into m_Buffer and
    // checks no size itself. If it fails midway, the bytes already written stay unseen, since
    // m_View is set only on success.
    if (length <= kManagedStringStackConversionLimit && NarrowAscii(units, length, m_Buffer))
    {
        m_View = std::string_view(m_Buffer, length);
        return;
    }
    m_Converted = mono_string_to_utf8(string);
    // Taken as a C string, so this view ends at the first NUL, whereas the narrowed one above
    // keeps the full length.
    if (m_Converted != nullptr)
        m_View = m_Converted;
}

ManagedStringText::~ManagedStringText()
{
    // The converted text comes from the runtime's allocator and must go back through mono_free.
    if (m_Converted != nullptr)
        mono_free(m_Converted);
}

void ManagedStringToStdString(MonoString* string, std::string& output)
{
    const ManagedStringText text(string);
    output.assign(text.View());
}

std::string ManagedStringToUtf8(MonoString* string)
{
    std::string output;
    ManagedStringToStdString(string, output);
    return output;
}

MonoString* NewManagedString(const char* utf8)
{
    MonoDomain* domain = mono_domain_get();
    if (utf8 != nullptr)
    {
        // ASCII widens unit for unit: no runtime conversion through its
        // temporary buffer. Anything else takes the runtime's path.
        size_t length = 0;
        // Only stopping at the terminator shows that the whole text is ASCII; a byte of 0x80 or
        // more ends the scan early and leads to the runtime's conversion.
        while (utf8[length] != '\0' && static_cast<unsigned char>(utf8[length]) < 0x80)
            ++length;
        if (utf8[length] == '\0' && length <= size_t(INT32_MAX))
            if (MonoString* string = mono_string_new_size(domain, int32_t(length)))
            {
                mono_unichar2* units = mono_string_chars(string);
                for (size_t i = 0; i < length; ++i)
                    units[i] = mono_unichar2(utf8[i]);
                return string;
            }
    }
    // Also reached when the allocation above gave no string.
    MonoString* string = utf8 != nullptr ? mono_string_new(domain, utf8) : nullptr;
    if (string == nullptr)
        string = mono_string_new_len(domain, "", 0);
    return string;
}

MonoString* ManagedStringFromCString(const char* utf8)
{
    return NewManagedString(utf8);
}

MonoString* ManagedStringFromStdString(const std::string& utf8)
{
    return NewManagedString(utf8.c_str());
}

MonoString* NewManagedStringFromBytes(const char* bytes, size_t length)
{
    // One byte more than length, for the terminator NewManagedString scans for. With length 0
    // nothing is copied, so bytes may then be null.
    char* terminated = static_cast<char*>(ORREX_MALLOC(kMemTempOverflow, length + 1));
    if (length != 0)
        memcpy(terminated, bytes, length);
    terminated[length] = '\0';
    MonoString* string = NewManagedString(terminated);
    ORREX_FREE(kMemTempOverflow, terminated);
    return string;
}

MonoArray* NewManagedStringArray(const vector_labeled<std::string>& strings)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), strings.size());
    // Elements are stored with mono_array_setref, not by plain assignment, so that the collector
    // is told of each new reference. Text after a NUL inside an element is dropped by c_str.
    for (size_t i = 0; i < strings.size(); ++i)
        mono_array_setref(array, i, NewManagedString(strings[i].c_str()));
    return array;
}

std::string GetManagedClassName(MonoClass* klass)
{
    return mono_class_get_name(klass);
}

std::string GetManagedClassNamespace(MonoClass* klass)
{
    return mono_class_get_namespace(klass);
}
