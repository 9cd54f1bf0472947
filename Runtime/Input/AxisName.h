#pragma once
// An axis name as a lookup reads it: UTF-8 bytes, or UTF-16 units that are
// all below 128 (a script's own string, read in place with no conversion).
// Both forms of one name make the same key, so the index serves either.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class AxisName
{
public:
    AxisName(std::string_view bytes)
        : m_Bytes(bytes.data())
        , m_Length(bytes.size())
    {
    }
    AxisName(const char* bytes)
        : AxisName(std::string_view(bytes))
    {
    }
    AxisName(const std::string& bytes)
        : AxisName(std::string_view(bytes))
    {
    }
    // The caller has checked that every unit is below 128.
    static AxisName FromAsciiUnits(std::u16string_view units)
    {
        AxisName name;
        name.m_Units = units.data();
        name.m_Length = units.size();
        return name;
    }

    size_t Length() const { return m_Length; }

    // Bytes [at, at + count) as one little-endian word; count at most 8 and
    // the range inside the name.
    uint64_t Load(size_t at, size_t count) const
    {
        uint64_t word = 0;
        if (m_Bytes != nullptr)
        {
            std::memcpy(&word, m_Bytes + at, count);
            return word;
        }
        if (count == 8)
            return NarrowEight(m_Units + at);
        for (size_t i = 0; i < count; ++i)
            word |= uint64_t(m_Units[at + i]) << (8 * i);
        return word;
    }

    // Bytes [at, at + count) against the same range of stored UTF-8 bytes.
    bool SameRange(size_t at, size_t count, const char* stored) const
    {
        if (m_Bytes != nullptr)
            return std::memcmp(m_Bytes + at, stored + at, count) == 0;
        for (size_t i = at; i < at + count; ++i)
        {
            if (m_Units[i] != uint8_t(stored[i]))
                return false;
        }
        return true;
    }

private:
    AxisName() = default;

    typedef uint16_t EightUnits __attribute__((vector_size(16)));
    typedef uint8_t EightBytes __attribute__((vector_size(8)));

    static uint64_t NarrowEight(const char16_t* units)
    {
        EightUnits block;
        std::memcpy(&block, units, sizeof(block));
        const EightBytes narrowed = __builtin_convertvector(block, EightBytes);
        uint64_t word;
        std::memcpy(&word, &narrowed, sizeof(word));
        return word;
    }

    const char* m_Bytes = nullptr;
    const char16_t* m_Units = nullptr;
    size_t m_Length = 0;
};
