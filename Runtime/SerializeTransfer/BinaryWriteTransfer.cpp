/*
 * Appends raw bytes whose count TransferTypeless has written just before.
 */
#include "Runtime/SerializeTransfer/BinaryWriteTransfer.h"

void BinaryWriteTransfer::TransferTypelessData(uint32_t byteSize, const void* source)
{
    if (byteSize == 0)
        return;
    m_Cache.Write(source, byteSize);
    m_Cache.Align();
}
