/*
 * Holds the out-of-line parts of reading: the smallest stream size a type can have, arrays whose
 * bytes lie in a resource image, and raw byte runs, whose count is checked first and then handed
 * back for the data call.
 */
#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"

size_t MinimumStreamSize(const TypeTree& node)
{
    if (node.byteSize >= 0)
        return size_t(node.byteSize);
    // An array may be empty, so only its 4-byte count is certain. A node of negative byteSize
    // holding a 4-byte field and such an array gives 4 + 4 = 8.
    if (node.isArray)
        return 4;
    size_t size = 0;
    for (const TypeTree& child : node.children)
        size += MinimumStreamSize(child);
    return size;
}

uint8_t* BinaryReadTransfer::ReadResourceImageArray(size_t elementSize, uint32_t* elementCount)
{
    uint32_t size = 0;
    uint32_t offset = 0;
    m_Cache.Read(&size, sizeof(size));
    m_Cache.Read(&offset, sizeof(offset));
    *elementCount = size;
    uint8_t* bytes = m_Cache.ReadResourceImage(offset, size_t(size) * elementSize);
    // Left active, the image would make the next array read its count as an image size and offset.
    m_Cache.SetActiveResourceImage(kResourceImageNone);
    return bytes;
}

void BinaryReadTransfer::TransferTypeless(uint32_t* byteSize, const char*, int)
{
    size_t count = 0;
    ReadCount(1, &count);
    *byteSize = uint32_t(count);
}

void BinaryReadTransfer::TransferTypelessData(uint32_t byteSize, void* destination)
{
    if (byteSize == 0)
        return;
    if (destination != nullptr)
        m_Cache.ReadDirect(destination, byteSize);
    else
        m_Cache.Skip(byteSize);
    m_Cache.Align();
}
