/*
 * Builds UTF16String views over raw or managed characters, where copy construction is the step
 * that takes ownership, and compares two runs by content.
 */
#include "Runtime/GUI/TextUtil.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <cstring>

UTF16String::UTF16String(const uint16_t* characters, int count)
{
    if (characters != nullptr && count > 0)
    {
        text = characters;
        length = count;
    }
}

UTF16String::UTF16String(MonoString* managed)
{
    const std::u16string_view units = ManagedStringUnits(managed);
    if (!units.empty())
    {
        text = reinterpret_cast<const uint16_t*>(units.data());
        length = int(units.size());
    }
}

UTF16String::UTF16String(const UTF16String& other)
{
    if (other.length == 0 || other.text == nullptr)
        return;
    // Two bytes for each code unit, so a length of 3 asks for 6 bytes; no terminator is added, and
    // readers must go by length.
    uint16_t* copy = static_cast<uint16_t*>(ORREX_MALLOC_ALIGNED(kMemUTF16String, size_t(other.length) * 2, 16));
    std::memcpy(copy, other.text, size_t(other.length) * 2);
    text = copy;
    length = other.length;
    owns = true;
}

UTF16String::~UTF16String()
{
    // A borrowed view leaves its characters alone, since their owner releases them. The label must
    // match the one used in the copy constructor.
    if (owns)
        ORREX_FREE(kMemUTF16String, const_cast<uint16_t*>(text));
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    return other.text == nullptr || length == 0 ||
           (text != nullptr && std::memcmp(text, other.text, size_t(length) * 2) == 0);
}
