/*
 * Builds a data file from a text description, loads its texture through a persistent manager and
 * follows the uploads on the test device. A change of the global texture limit asks for a second
 * upload, whose pixels have to come from the file because the CPU copy is gone by then. The base
 * directory must point to the temporary folder while this happens.
 */
#include "TextureTestContext.h"

#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"

#include <memory>

namespace
{
// A 2 x 2 RGBA32 texture that drops its CPU copy at its first upload.
const char* const kDescription = R"({"files": [{"name": "sharedassets0.assets", "objects": [
  {"class": "Texture2D", "localID": 1, "fields": {
    "m_Name": "Stored", "m_Width": 2, "m_Height": 2, "m_CompleteImageSize": 16, "m_TextureFormat": 4,
    "m_IsReadable": false, "m_ImageCount": 1,
    "image data": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]}}]}]})";

TEST_F(TextureTest, NonReadableTexturesReloadFromTheirFileToUploadAgain)
{
    TemporaryFolder folder;
    const std::string previousBase = GetBaseDirectory();
    SetBaseDirectory(folder.Path());
    {
        // Lives in an inner block so that it is gone before the base directory is set back.
        std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(2));
        std::string error;
        ASSERT_TRUE(BuildDataFilesFromText(kDescription, "reload description", folder.Path(), &error)) << error;
        Texture2D* texture = DynamicObjectCast<Texture2D>(
            manager->LoadObject(manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1)));
        ASSERT_NE(nullptr, texture);
        ASSERT_EQ(1u, Device().uploads.size());
        EXPECT_EQ(16u, Device().uploads[0].bytes.size());
        // Byte 12 starts the fourth texel, so the value 13 shows that the data arrived unshifted.
        EXPECT_EQ(13, Device().uploads[0].bytes[12]);
        EXPECT_EQ(nullptr, texture->GetRawImageData());

        // A settings change made since loading survives the reload.
        texture->SetFilterMode(kTexFilterNearest);
        Texture::SetMasterTextureLimit(1, true);
        ASSERT_EQ(2u, Device().uploads.size());
        EXPECT_EQ(1, Device().uploads[1].masterTextureLimit);
        EXPECT_EQ(Device().uploads[0].bytes, Device().uploads[1].bytes);
        EXPECT_EQ(kTexFilterNearest, texture->GetFilterMode());
        EXPECT_EQ(FormatString("%d 2 0 0 1 0", texture->GetTextureID()), CallsOf("SetTextureParams").back());
        EXPECT_EQ(nullptr, texture->GetRawImageData());

        // Made unreloadable by a script, it stays as it is.
        texture->SetIsUnreloadable(true);
        Texture::SetMasterTextureLimit(0, true);
        // The limit changed again, yet no third upload was made.
        EXPECT_EQ(2u, Device().uploads.size());
        Object::DestroyLocked(texture);
    }
    SetBaseDirectory(previousBase);
}
} // namespace
