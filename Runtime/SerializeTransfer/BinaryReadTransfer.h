#pragma once
// The binary read transfer kind: takes each field's bytes from a
// CachedBlockReader cursor limited to one object's range. Bounds belong to
// the cursor: a read past the range gives zeros and sets its error flag,
// which the caller checks afterwards. Every count in the data is checked
// against the bytes left before anything is allocated for it. Private to
// one thread.

#include "Runtime/SerializeTransfer/CachedBlockReader.h"
#include "Runtime/SerializeTransfer/PersistentIDConversion.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/SerializeTransfer/TypeTreeTransfer.h"

#include <cstring>
#include <type_traits>

// The fewest stream bytes one value of a type can occupy: a lower bound that
// tells how many elements a run of bytes can possibly hold.
size_t MinimumStreamSize(const TypeTree& node);

template<class T>
size_t MinimumStreamSize()
{
    typedef TransferTraits<T> Traits;
    if constexpr (Traits::kCategory == TransferCategory::Basic)
        return sizeof(T);
    else if constexpr (Traits::kCategory == TransferCategory::PPtr)
        return 8;
    else if constexpr (Traits::kCategory == TransferCategory::Pair)
        return MinimumStreamSize<typename std::remove_const<typename T::first_type>::type>() +
               MinimumStreamSize<typename T::second_type>();
    else if constexpr (Traits::kCategory == TransferCategory::Compound)
    {
        // Described once per type, from the type's own transfer routine.
        static const size_t size = [] {
            TypeTree root;
            T value{};
            TypeTreeTransfer describe(root, 0, nullptr, 0);
            describe.Transfer(value, "data");
            return MinimumStreamSize(root);
        }();
        return size;
    }
    else
        return 4; // strings and containers: their count
}

class BinaryReadTransfer
{
public:
    explicit BinaryReadTransfer(int options) : m_Options(options) {}

    // Init the cursor (range and resource images) before transferring; End after.
    CachedBlockReader& GetCachedReader() { return m_Cache; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);

    void TransferArraySize(int32_t& size) { m_Cache.Read(&size, sizeof(size)); }
    // An array's element count, checked as an array's read checks it: 0
    // (corruption logged) when the bytes left cannot hold that many elements
    // of at least minimumElementSize bytes. For a caller that reads the
    // elements into storage of its own.
    size_t ReadArrayCount(size_t minimumElementSize)
    {
        size_t count = 0;
        ReadCount(minimumElementSize, &count);
        return count;
    }
    void ReadDirect(void* destination, size_t size) { m_Cache.ReadDirect(destination, size); }
    void Align() { m_Cache.Align(); }
    // The byte count of a run of raw bytes; 0 (corruption logged) when the
    // bytes left cannot hold it.
    void TransferTypeless(uint32_t* byteSize, const char*, int = 0);
    // The bytes into destination, or skipped without one; then align. An
    // empty run reads nothing and does not align.
    void TransferTypelessData(uint32_t byteSize, void* destination);

    // Makes one of the file's resource images hold the next array.
    void SetActiveResourceImage(ResourceImageGroup group) { m_Cache.SetActiveResourceImage(group); }

    void SetVersion(int) {}
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    int GetFlags() const { return m_Options; }
    // For a transfer reused across objects.
    void SetFlags(int options) { m_Options = options; }

private:
    // An element count; false and 0 (corruption logged) when it is negative
    // or the bytes left cannot hold that many elements.
    bool ReadCount(size_t minimumElementSize, size_t* count);
    // The same for a count already read.
    bool CheckCount(int32_t size, size_t minimumElementSize, size_t* count);
    // An array held by the active resource image: reads "ri_size" and
    // "ri_offset", makes no image active again and returns the image bytes
    // (null, logged, when the image cannot supply them).
    uint8_t* ReadResourceImageArray(size_t elementSize, uint32_t* elementCount);

    template<class Container>
    void ReadArray(Container& data);
    template<class Container, class Entry>
    void ReadInserted(Container& data);

    CachedBlockReader m_Cache;
    int m_Options;
};

// Inline: every array of every object reads one.
inline bool BinaryReadTransfer::ReadCount(size_t minimumElementSize, size_t* count)
{
    int32_t size = 0;
    m_Cache.Read(&size, sizeof(size));
    return CheckCount(size, minimumElementSize, count);
}

inline bool BinaryReadTransfer::CheckCount(int32_t size, size_t minimumElementSize, size_t* count)
{
    *count = 0;
    // size * minimum > left says what size > left / minimum says, without
    // a division per count.
    size_t needed = 0;
    if (size < 0 || __builtin_mul_overflow(size_t(size), minimumElementSize, &needed) || needed > m_Cache.GetBytesLeft())
    {
        m_Cache.MarkCorrupted();
        return false;
    }
    *count = size_t(size);
    return true;
}

template<class Container>
void BinaryReadTransfer::ReadArray(Container& data)
{
    typedef TransferTraits<Container> Traits;
    typedef typename Traits::Element Element;
    if (m_Cache.GetActiveResourceImage() != nullptr)
    {
        uint32_t count = 0;
        uint8_t* bytes = ReadResourceImageArray(sizeof(Element), &count);
        if constexpr (Traits::kIsDynamicArray && IsRawCopyTransferType<Element>())
        {
            // Refers into the image, which stays loaded for the rest of the run.
            if (bytes != nullptr)
                data.assign_external(reinterpret_cast<Element*>(bytes), reinterpret_cast<Element*>(bytes) + count);
            else
                data.clear_and_free();
        }
        return;
    }

    size_t count = 0;
    ReadCount(MinimumStreamSize<Element>(), &count);
    if constexpr (Traits::kIsDynamicArray)
    {
        data.resize_filled(count, Element());
        // Out of memory (reported by the memory manager): the elements have
        // nowhere to go, and the rest of the object cannot be read in step.
        if (data.size() != count)
        {
            data.clear();
            m_Cache.MarkCorrupted();
            return;
        }
    }
    else
        data.resize(count);
    if constexpr (IsRawCopyTransferType<Element>())
    {
        if (count != 0)
            m_Cache.ReadDirect(data.data(), count * sizeof(Element));
    }
    else
    {
        for (auto& element : data)
        {
            Transfer(element, "data");
            if (m_Cache.HasReadOutOfBounds())
                break;
        }
    }
    if constexpr (std::is_same<Element, uint8_t>::value)
        m_Cache.Align();
}

template<class Container, class Entry>
void BinaryReadTransfer::ReadInserted(Container& data)
{
    size_t count = 0;
    ReadCount(MinimumStreamSize<Entry>(), &count);
    data.clear();
    for (size_t i = 0; i < count && !m_Cache.HasReadOutOfBounds(); ++i)
    {
        Entry entry{};
        Transfer(entry, "data");
        data.insert(std::move(entry));
    }
}

template<class T>
void BinaryReadTransfer::Transfer(T& data, const char*, int)
{
    typedef TransferTraits<T> Traits;
    if constexpr (std::is_same<T, bool>::value)
    {
        // Any byte but 0 reads as true; a bool must never hold another value.
        uint8_t byte = 0;
        m_Cache.Read(&byte, 1);
        data = byte != 0;
    }
    else if constexpr (Traits::kCategory == TransferCategory::Basic)
    {
        m_Cache.Read(&data, sizeof(T));
    }
    else if constexpr (Traits::kCategory == TransferCategory::String)
    {
        if (m_Cache.GetActiveResourceImage() != nullptr)
        {
            // The text stays as it was.
            uint32_t count = 0;
            ReadResourceImageArray(1, &count);
            return;
        }
        int32_t size = 0;
        m_Cache.Read(&size, sizeof(size));
        // Short texts are mostly inside the locked block: one copy, no fill.
        // The block ends at the range end at the latest, so a text inside it
        // passes the count check.
        const uint8_t* bytes = size >= 0 ? m_Cache.TakeFromBlock(size_t(size)) : nullptr;
        if (bytes != nullptr)
        {
            const size_t count = size_t(size);
            // An object filled again mostly has a text of the same length.
            if (data.size() == count && count != 0)
                std::memcpy(&data[0], bytes, count);
            else
                data.assign(reinterpret_cast<const char*>(bytes), count);
        }
        else
        {
            size_t count = 0;
            CheckCount(size, 1, &count);
            data.resize(count);
            if (count != 0)
                m_Cache.ReadDirect(&data[0], count);
        }
        m_Cache.Align();
    }
    else if constexpr (Traits::kCategory == TransferCategory::Vector)
    {
        ReadArray(data);
    }
    else if constexpr (Traits::kCategory == TransferCategory::Map)
    {
        ReadInserted<T, typename Traits::Entry>(data);
    }
    else if constexpr (Traits::kCategory == TransferCategory::Set)
    {
        ReadInserted<T, typename Traits::Element>(data);
    }
    else if constexpr (Traits::kCategory == TransferCategory::Pair)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else if constexpr (Traits::kCategory == TransferCategory::PPtr)
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        if (const uint8_t* bytes = m_Cache.TakeFromBlock(sizeof(fileID) + sizeof(pathID)))
        {
            std::memcpy(&fileID, bytes, sizeof(fileID));
            std::memcpy(&pathID, bytes + sizeof(fileID), sizeof(pathID));
        }
        else
        {
            m_Cache.Read(&fileID, sizeof(fileID));
            m_Cache.Read(&pathID, sizeof(pathID));
        }
        if ((m_Options & kSerializedFileTransfer) != 0)
            data.SetInstanceID(FileAndPathIDToInstanceID(fileID, pathID));
        else
            data.SetInstanceID(fileID);
    }
    else
    {
        // A value of plain bytes inside the locked block is one copy; field
        // by field otherwise, so that a value cut by the range end keeps the
        // fields before the cut.
        if constexpr (TransferRawCopy<T>::value)
        {
            static_assert(std::is_trivially_copyable<T>::value, "a raw-copy type is copied as bytes");
            if (const uint8_t* bytes = m_Cache.TakeFromBlock(sizeof(T)))
            {
                std::memcpy(static_cast<void*>(&data), bytes, sizeof(T));
                return;
            }
        }
        data.Transfer(*this);
    }
}
