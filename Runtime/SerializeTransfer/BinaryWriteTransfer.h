/*
 * Turns a value into stream bytes by choosing a branch from its TransferTraits category at compile
 * time and recursing until plain values reach the cursor. A compound type is handed this transfer
 * through its own Transfer routine, which calls back in for each field. The layout must mirror
 * BinaryReadTransfer step for step, counts before elements and padding in the same places: a
 * change on one side alone puts the fields after it out of step.
 */
#pragma once
// The binary write transfer kind: appends each field's bytes, little-endian,
// at a CachedBlockWriter cursor. Private to one thread.

#include "Runtime/SerializeTransfer/CachedBlockWriter.h"
#include "Runtime/SerializeTransfer/PersistentIDConversion.h"
#include "Runtime/SerializeTransfer/ResourceImage.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"

class BinaryWriteTransfer
{
public:
    explicit BinaryWriteTransfer(int options) : m_Options(options) {}

    // Init the cursor with the sink before transferring; CompleteWriting after.
    CachedBlockWriter& GetCachedWriter() { return m_Cache; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);

    void TransferArraySize(int32_t size) { m_Cache.Write(&size, sizeof(size)); }
    void Align() { m_Cache.Align(); }
    // The byte count of a run of raw bytes, then (TransferTypelessData) the
    // bytes and padding to 4. An empty run adds no padding, as the reader
    // skips none.
    void TransferTypeless(uint32_t* byteSize, const char*, int = 0) { TransferArraySize(int32_t(*byteSize)); }
    void TransferTypelessData(uint32_t byteSize, const void* source);

    void SetVersion(int) {}
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    int GetFlags() const { return m_Options; }
    // Arrays are written into the stream itself, after their count, so choosing an image changes
    // nothing here.
    void SetActiveResourceImage(ResourceImageGroup) {}

private:
    template<class Container>
    void WriteElements(Container& data);

    CachedBlockWriter m_Cache;
    int m_Options;
};

template<class Container>
void BinaryWriteTransfer::WriteElements(Container& data)
{
    TransferArraySize(int32_t(data.size()));
    // A set hands out const elements while Transfer takes a plain reference, hence the cast. The
    // element must not be changed through it, or the set's order breaks.
    for (auto& element : data)
        Transfer(const_cast<typename std::remove_const<typename std::remove_reference<decltype(element)>::type>::type&>(element), "data");
}

template<class T>
void BinaryWriteTransfer::Transfer(T& data, const char*, int)
{
    typedef TransferTraits<T> Traits;
    if constexpr (Traits::kCategory == TransferCategory::Basic)
    {
        m_Cache.Write(&data, sizeof(T));
    }
    else if constexpr (Traits::kCategory == TransferCategory::String)
    {
        // From a position that is a multiple of 4, a text of 5 bytes takes 4 for the count, 5 for
        // the text and 3 of padding, 12 in all.
        TransferArraySize(int32_t(data.size()));
        m_Cache.Write(data.data(), data.size());
        m_Cache.Align();
    }
    else if constexpr (Traits::kCategory == TransferCategory::Vector)
    {
        typedef typename Traits::Element Element;
        // Elements whose memory already is their stream form go out in one write: three 4-byte
        // elements take 4 + 3 * 4 = 16 bytes.
        if constexpr (IsRawCopyTransferType<Element>())
        {
            TransferArraySize(int32_t(data.size()));
            m_Cache.Write(data.data(), data.size() * sizeof(Element));
        }
        else
        {
            WriteElements(data);
        }
        // Only byte arrays are padded, as in the reader; three 2-byte elements end at 4 + 6 = 10
        // and stay there.
        if constexpr (std::is_same<Element, uint8_t>::value)
            m_Cache.Align();
    }
    else if constexpr (Traits::kCategory == TransferCategory::Map)
    {
        TransferArraySize(int32_t(data.size()));
        for (auto& entry : data)
        {
            // Key and value follow each other just as a Pair writes them, because the reader takes
            // each map entry as one.
            Transfer(const_cast<typename std::remove_const<decltype(entry.first)>::type&>(entry.first), "first");
            Transfer(entry.second, "second");
        }
    }
    else if constexpr (Traits::kCategory == TransferCategory::Set)
    {
        WriteElements(data);
    }
    else if constexpr (Traits::kCategory == TransferCategory::Pair)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else if constexpr (Traits::kCategory == TransferCategory::PPtr)
    {
        // Either way 8 bytes go out. Without the flag the instance ID fills the first half and 0
        // the second, and the reader then uses the first half alone.
        int32_t fileID = data.GetInstanceID();
        int32_t pathID = 0;
        if ((m_Options & kSerializedFileTransfer) != 0)
            InstanceIDToFileAndPathID(data.GetInstanceID(), &fileID, &pathID);
        m_Cache.Write(&fileID, sizeof(fileID));
        m_Cache.Write(&pathID, sizeof(pathID));
    }
    else
    {
        data.Transfer(*this);
    }
}
