/*
 * Drives a class's Transfer routine over a byte vector, with the Reading parameter fixing the
 * direction at compile time. Transfer picks a branch by the value's type and calls itself for
 * elements and members, and nested classes get the same transfer object, so everything lands in
 * one stream. Raw does the copying: a writer appends to bytes, a reader moves m_ReadPosition
 * through them. Nothing rewinds the position or empties the field list, so use a new transfer for
 * each pass.
 */
#pragma once
// A small pair of byte transfers for checking a class's transfer routine:
// little-endian values, strings as length + bytes + align to 4, arrays as
// count + elements, persistent pointers as (instance ID, 0). Each records the
// object's own fields as "name flags" (hex) and any version it sets, in order.

#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace TestTransferDetail
{
// These traits choose the branch in Transfer: the general template says false and a partial
// specialisation says true, whatever the allocator.
template<class T>
struct IsVector : std::false_type
{
};
template<class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type
{
};
template<class T>
struct IsString : std::false_type
{
};
template<class Tr, class A>
struct IsString<std::basic_string<char, Tr, A>> : std::true_type
{
};
template<class T>
struct IsPair : std::false_type
{
};
template<class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type
{
};
template<class T>
struct IsPPtr : std::false_type
{
};
template<class T>
struct IsPPtr<PPtr<T>> : std::true_type
{
};
} // namespace TestTransferDetail

template<bool Reading>
class TestByteTransfer
{
public:
    explicit TestByteTransfer(int flags = 0) : m_Flags(flags) {}
    // Keeps its own copy, so the caller's bytes needn't outlive the transfer.
    TestByteTransfer(const std::vector<uint8_t>& bytes, int flags = 0) : bytes(bytes), m_Flags(flags) {}

    int GetFlags() const { return m_Flags; }
    bool IsReading() const { return Reading; }
    bool IsWriting() const { return !Reading; }
    // Depth is 0 only while the outermost object's own routine runs, so versions set by nested
    // classes are left out. Call that object's Transfer directly; passing the object to Transfer
    // here would record it as a single field.
    void SetVersion(int version)
    {
        if (m_Depth == 0)
            fields.push_back("version " + std::to_string(version));
    }
    void Align()
    {
        // A string of 6 characters ends at 4 + 6 = 10 and is padded to 12. A reader skips the
        // padding without looking at it.
        while (Position() % 4 != 0)
        {
            if (Reading)
                ++m_ReadPosition;
            else
                bytes.push_back(0);
        }
    }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        using namespace TestTransferDetail;
        if (m_Depth == 0)
        {
            char text[16];
            std::snprintf(text, sizeof(text), "%x", unsigned(metaFlags));
            fields.push_back(std::string(name) + " " + text);
        }
        ++m_Depth;
        // Branches not taken are discarded at compile time, so a type needs only the operations of
        // its own branch.
        if constexpr (std::is_arithmetic<T>::value)
        {
            Raw(&data, sizeof(T));
        }
        else if constexpr (IsString<T>::value)
        {
            int32_t size = int32_t(data.size());
            Raw(&size, 4);
            if (Reading)
            {
                data.assign(reinterpret_cast<const char*>(bytes.data()) + m_ReadPosition, size_t(size));
                m_ReadPosition += size_t(size);
            }
            else
            {
                bytes.insert(bytes.end(), data.begin(), data.end());
            }
            Align();
        }
        else if constexpr (IsVector<T>::value)
        {
            int32_t size = int32_t(data.size());
            Raw(&size, 4);
            // Does nothing when writing. When reading past the end, the count arrives as 0 and the
            // vector becomes empty. No alignment follows the elements: three bytes take 4 + 3 = 7,
            // and the class has to call Align itself.
            data.resize(size_t(size));
            for (auto& element : data)
                Transfer(element, "data");
        }
        else if constexpr (IsPair<T>::value)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else if constexpr (IsPPtr<T>::value)
        {
            // The second number is written as 0 and ignored on reading.
            int32_t fileID = data.GetInstanceID(), pathID = 0;
            Raw(&fileID, 4);
            Raw(&pathID, 4);
            data.SetInstanceID(fileID);
        }
        else
        {
            data.Transfer(*this);
        }
        --m_Depth;
    }

    std::vector<uint8_t> bytes;
    std::vector<std::string> fields;
    // Reading ran past the end.
    bool overrun = false;

private:
    size_t Position() const { return Reading ? m_ReadPosition : bytes.size(); }
    void Raw(void* data, size_t size)
    {
        if (!Reading)
        {
            const uint8_t* source = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), source, source + size);
            return;
        }
        // Running out of bytes doesn't stop the transfer: the value becomes 0 and the position
        // stays put, so a test must check overrun to notice.
        if (m_ReadPosition + size > bytes.size())
        {
            overrun = true;
            std::memset(data, 0, size);
            return;
        }
        std::memcpy(data, bytes.data() + m_ReadPosition, size);
        m_ReadPosition += size;
    }

    int m_Flags;
    int m_Depth = 0;
    size_t m_ReadPosition = 0;
};

typedef TestByteTransfer<false> TestWriteTransfer;
typedef TestByteTransfer<true> TestReadTransfer;

// Little-endian bytes of a 32-bit value, for hand-written fixtures.
inline std::vector<uint8_t> Int32Bytes(int32_t value)
{
    // Shifting an unsigned copy gives the same bytes on any host: -2 becomes FE FF FF FF.
    const uint32_t v = uint32_t(value);
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
