#include "Runtime/Mono/AssemblySignatures.h"

namespace AssemblyMetadata
{
std::string CheckSignatureBlob(const Reader& reader, uint32_t index, Signature kind)
{
    if (index >= reader.BlobHeapSize())
        return "names a blob past the blob heap";
    const uint8_t* data = reader.BlobHeap() + index;
    const uint8_t* heapEnd = reader.BlobHeap() + reader.BlobHeapSize();
    uint32_t length = 0;
    if (!ReadCompressed(&data, heapEnd, &length))
        return "names a blob whose length cannot be read";
    if (length > uint32_t(heapEnd - data))
        return "names a blob that runs past the blob heap";
    if (kind == kAnyBlob)
        return std::string();
    if (length == 0)
        return "has an empty signature";
    const uint32_t first = data[0];
    const uint32_t convention = first & 0x0F;
    bool fits = true;
    switch (kind)
    {
    case kAnyBlob: break;
    case kFieldSignature: fits = convention == 0x06; break;
    case kMethodSignature: fits = convention <= 0x05; break;
    case kMemberSignature: fits = convention == 0x06 || convention <= 0x05; break;
    case kLocalsSignature: fits = convention == 0x07 || convention <= 0x05; break;
    case kPropertySignature: fits = convention == 0x08; break;
    case kTypeSignature: fits = first != 0; break;
    case kInstantiationSignature: fits = first == 0x0A; break;
    }
    if (!fits)
        return "has a signature of the wrong kind";
    return std::string();
}
} // namespace AssemblyMetadata
