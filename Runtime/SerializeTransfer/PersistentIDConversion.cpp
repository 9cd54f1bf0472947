/*
 * Forwards pointer conversions to the one installed converter, which is held here as a plain
 * pointer and never deleted.
 */
#include "Runtime/SerializeTransfer/PersistentIDConversion.h"

namespace
{
PersistentIDConverter* g_Converter = nullptr;
}

void SetPersistentIDConverter(PersistentIDConverter* converter)
{
    g_Converter = converter;
}

PersistentIDConverter* GetPersistentIDConverter()
{
    return g_Converter;
}

int FileAndPathIDToInstanceID(int fileID, int pathID)
{
    // Without a converter the result is 0, the null instance ID.
    return g_Converter != nullptr ? g_Converter->FileAndPathIDToInstanceID(fileID, pathID) : 0;
}

void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID)
{
    if (g_Converter != nullptr)
    {
        g_Converter->InstanceIDToFileAndPathID(instanceID, fileID, pathID);
        return;
    }
    *fileID = 0;
    *pathID = 0;
}
