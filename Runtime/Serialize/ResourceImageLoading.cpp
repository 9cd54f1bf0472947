/*
 * Builds the in-memory record of one companion file and frees it again. A missing file gives null,
 * whereas an empty or unreadable one gives a record with size 0, so callers can tell the two
 * apart.
 */
#include "Runtime/Serialize/ResourceImageLoading.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/File.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
// Indexed by ResourceImageGroup, so the order must match its values.
const char* const kExtensions[kResourceImageGroupCount] = {"resG", "res", "resS"};
}

ResourceImage* LoadResourceImage(const std::string& serializedFilePath, ResourceImageGroup group)
{
    const std::string path = AppendPathNameExtension(serializedFilePath, kExtensions[group]);
    if (!FileExists(path))
        return nullptr;

    ResourceImage* image = ORREX_NEW(ResourceImage, kMemResource)();
    image->data = nullptr;
    image->size = 0;
    image->path = path;
    if (group == kResourceImageStreamed)
        return image;

    const int64_t length = GetFileLength(path);
    if (length <= 0)
        return image;
    const uint32_t size = uint32_t(length);
    image->data = static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(kMemResource, size, 16));
    if (image->data == nullptr)
        return image;
    File file;
    size_t read = 0;
    if (file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
    {
        read = file.Read(0, image->data, size);
        file.Close();
    }
    if (read < size)
        ErrorString("Resource image couldn't be loaded completely");
    // The size is what was really read: 0 if the open failed, although the buffer stays allocated
    // until DestroyResourceImage.
    image->size = uint32_t(read);
    return image;
}

void DestroyResourceImage(ResourceImage* image)
{
    if (image == nullptr)
        return;
    // The buffer is owned by the record and goes first, while its pointer can still be read.
    ORREX_FREE(kMemResource, image->data);
    ORREX_DELETE(image, kMemResource);
}
