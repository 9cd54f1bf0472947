// The native kit's picture files: a JPEG of the album picked through the
// picker arrives as the kit's PNG copy, scaled, and the album's file stays
// as it was.
#include "PlatformDependent/NativeKit/NativeKitImages.h"

#include "Platform/uikit/AlbumPicture.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SimulatedScreens.h"
#include "Platform/uikit/UIImagePickerController.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tests/Runtime/Texture/Support/ImageFileWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

// Declared by hand, so the signature must be kept in step with the definition: with C linkage the
// linker does not notice a parameter that differs.
extern "C" int OrrexNativeKitPromptForPhoto(float sizeFactor, int source, const char* folder, const char* channel);

namespace
{
// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NativeKitImages, APickedJpegArrivesAsAScaledPngCopyAndTheAlbumsFileIsLeftAlone)
{
    TemporaryFolder folder;
    // Only the album is created here. The Photos folder does not exist yet when the kit is asked
    // to put its copy there.
    const std::string album = folder / "album", photos = folder / "Photos";
    std::filesystem::create_directories(album);
    std::vector<uint8_t> samples(size_t(40 * 30 * 3));
    for (size_t i = 0; i < samples.size(); i += 3)
        samples[i + 2] = 240; // blue
    const std::vector<uint8_t> jpeg = WriteJpegFile(40, 30, 3, samples);
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the picker reads it.
    std::ofstream(album + "/shot.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                              std::streamsize(jpeg.size()));
    SimulatedDevice device;
    device.photosFolder = album;
    SetSimulatedDevice(device);

    ASSERT_EQ(1, OrrexNativeKitPromptForPhoto(0.5f, kUIImagePickerControllerSourceTypeSavedPhotosAlbum, photos.c_str(),
                                              "kit"));
    std::string error;
    ASSERT_TRUE(PickImagePickerPicture(1, &error)) << error;
    AlbumPicture copy;
    ASSERT_TRUE(ReadAlbumPicture(photos + "/picked.png", &copy, &error)) << error;
    // Indexing the first byte relies on the ASSERT above, which has already read a picture from
    // this file.
    EXPECT_EQ(0x89, ReadBytes(photos + "/picked.png")[0]) << "a PNG file";
    // The factor of 0.5 turns 40 by 30 into 20 by 15.
    EXPECT_EQ(20, copy.width);
    EXPECT_EQ(15, copy.height);
    // JPEG is lossy and the picture is scaled as well, so the blue of 240 is checked by bounds and
    // not exactly.
    EXPECT_GT(copy.rgba[2], 200);
    EXPECT_LT(copy.rgba[0], 40);
    EXPECT_EQ(jpeg, ReadBytes(album + "/shot.jpg"));

    // A resize of a file the kit cannot read leaves it as it was.
    std::ofstream(folder / "broken.png") << "not a picture";
    // Source and target are the same path, so the picture has to be decoded before the target is
    // opened for writing; otherwise a failure would leave the file emptied.
    EXPECT_FALSE(WriteScaledPng(folder / "broken.png", folder / "broken.png", 4, 4, &error));
    EXPECT_EQ("neither a PNG nor a JPEG picture", error);
    // The simulated screens and device are global, so they are put back for the tests that follow.
    ClearSimulatedScreens();
    SetSimulatedDevice(SimulatedDevice());
}
} // namespace
