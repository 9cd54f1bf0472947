/*
 * Fallback for sinks without contiguous memory: the call is reported and yields null.
 */
#include "Runtime/SerializeTransfer/CacheWriterBase.h"

#include "Runtime/Core/Utilities/LogAssert.h"

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
