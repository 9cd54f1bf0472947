// The data tool over the engine's own classes (registered by the texture
// tests' context): Texture2D objects whose pixels come from image files, and
// the dump of what such a file holds.

#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"
#include "Support/ImageFileWriters.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// Gives each test a folder with two pictures, a small PNG with alpha and a grey JPEG, and a
// graphics device. Build writes a description and builds it, and DumpFields reads the result back.
class TextureImageDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device is set before anything else, so it is in place for all the image and texture
        // work that follows.
        SetGfxDevice(&m_Device);
        // A 3 x 2 RGBA picture, top row red then green then blue, bottom row white, black, clear.
        Image picture(3, 2, kTexFormatRGBA32);
        // Row 0 of an Image is the bottom one, so these bytes go in first. Each row is 3 pixels of
        // 4 bytes, the 12 copied below.
        const uint8_t bottom[12] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0};
        const uint8_t top[12] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
        std::memcpy(picture.GetRowPtr(0), bottom, 12);
        std::memcpy(picture.GetRowPtr(1), top, 12);
        ASSERT_TRUE(EncodeImageToPngFile(picture, m_Folder.Path() + "/picture.png"));
        // 4 x 4 samples of one channel, all 200. A flat picture keeps its value closely through
        // lossy compression, so a test can check a pixel with a small tolerance.
        const std::vector<uint8_t> jpeg = WriteJpegFile(4, 4, 1, std::vector<uint8_t>(16, 200));
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before any test reads it.
        std::ofstream(m_Folder.Path() + "/grey.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    // Runs before the members are destroyed, so the global pointer never refers to a device that
    // is gone.
    void TearDown() override { SetGfxDevice(nullptr); }

    // Builds one Texture2D object (the rest of its JSON given) into "textures".
    bool Build(const std::string& object, std::string* error)
    {
        // The given text is placed after a comma and before the closing brace, so it must be one
        // or more complete members without a comma at either end.
        const std::string description =
            "{\"files\": [{\"name\": \"textures\", \"objects\": [{\"class\": \"Texture2D\", \"localID\": 1, " + object +
            "}]}]}";
        std::ofstream(m_Folder.Path() + "/textures.json") << description;
        // Every call writes the same description file and the same output, so a test can build
        // again and DumpFields then sees the newer result.
        return BuildDataFiles(m_Folder.Path() + "/textures.json", m_Folder.Path() + "/out", error);
    }

    // Returns the fields of the only described object, by value because the dump itself ends with
    // this function.
    DataJSON DumpFields()
    {
        DataJSON dump;
        std::string error;
        EXPECT_TRUE(DumpSerializedFile(m_Folder.Path() + "/out/textures", true, &dump, &error)) << error;
        return dump["objects"][0]["fields"];
    }

    TemporaryFolder m_Folder;
    RecordingGfxDevice m_Device;
};

TEST_F(TextureImageDataTest, APngBecomesARGB32BottomRowFirst)
{
    std::string error;
    ASSERT_TRUE(Build("\"image\": \"picture.png\", \"fields\": {\"m_Name\": \"Picture\"}", &error)) << error;
    const DataJSON fields = DumpFields();
    EXPECT_EQ(3, fields["m_Width"]);
    EXPECT_EQ(2, fields["m_Height"]);
    EXPECT_EQ(kTexFormatARGB32, fields["m_TextureFormat"]);
    // 3 x 2 pixels of 4 bytes make 24.
    EXPECT_EQ(24, fields["m_CompleteImageSize"]);
    EXPECT_EQ(1, fields["m_ImageCount"]);
    // Alpha comes first and the bottom row leads: white, black, clear, then red, green, blue. The
    // red pixel, 255, 0, 0, 255 in the picture, is stored as 255, 255, 0, 0.
    const DataJSON expected = DataJSON::parse("[255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0,"
                                              " 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255]");
    EXPECT_EQ(expected, fields["image data"]);
}

TEST_F(TextureImageDataTest, FieldsChooseTheFormatAndTheMipChain)
{
    std::string error;
    // Format 3 is RGB24, as checked below. It replaces the ARGB32 that this picture gets when no
    // format is given, and the alpha is dropped.
    ASSERT_TRUE(Build("\"image\": \"picture.png\", \"fields\": {\"m_TextureFormat\": 3, \"m_MipMap\": true, "
                      "\"m_TextureSettings\": {\"m_FilterMode\": 0}}",
                      &error))
        << error;
    const DataJSON fields = DumpFields();
    EXPECT_EQ(kTexFormatRGB24, fields["m_TextureFormat"]);
    EXPECT_EQ(true, fields["m_MipMap"]);
    EXPECT_EQ(int(MipChainByteSize(3, 2, kTexFormatRGB24)), fields["m_CompleteImageSize"]);
    EXPECT_EQ(0, fields["m_TextureSettings"]["m_FilterMode"]);
    const DataJSON& data = fields["image data"];
    // 3 x 2 pixels of 3 bytes are 18, and the 1 x 1 level adds 3, which makes 21 with no padding
    // between rows or levels.
    ASSERT_EQ(size_t(21), data.size());
    // Level 0 in RGB24, then the 1 x 1 level: the filtered mean of the picture.
    EXPECT_EQ(255, data[0]);
    // The top row starts after 3 pixels of 3 bytes, at index 9. Its first pixel is red, so 255 is
    // followed by 0.
    EXPECT_EQ(255, data[9]);
    EXPECT_EQ(0, data[10]);

    // With no fields at all, the format follows the picture: a JPEG has no alpha and becomes
    // RGB24, even when it is grey.
    ASSERT_TRUE(Build("\"image\": \"grey.jpg\"", &error)) << error;
    const DataJSON grey = DumpFields();
    EXPECT_EQ(kTexFormatRGB24, grey["m_TextureFormat"]);
    EXPECT_EQ(4, grey["m_Width"]);
    // JPEG is lossy, so the sample may be off by a little.
    EXPECT_NEAR(200, grey["image data"][0].get<int>(), 2);
}

TEST_F(TextureImageDataTest, WhatTheImageCannotGiveIsAnErrorNamingTheObject)
{
    // Each case is a description error, so the build must fail. The size and the pixels belong to
    // the image and cannot be given as well, not even when a format may be chosen.
    struct Case
    {
        const char* object;
        const char* reason;
    } cases[] = {
        {"\"image\": \"picture.png\", \"fields\": {\"m_Width\": 4}",
         "field \"m_Width\" is given by the image and must be left out"},
        {"\"image\": \"picture.png\", \"fields\": {\"image data\": [1]}", "field \"image data\" is given by the image"},
        {"\"image\": \"picture.png\", \"fields\": {\"m_TextureFormat\": 10}", "an image cannot be stored in m_TextureFormat 10"},
        {"\"image\": 5", "\"image\" must name a file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        std::string error;
        EXPECT_FALSE(Build(c.object, &error));
        // Every error must say which file and object it is about, in addition to the reason, so
        // that it can be found in a long description.
        EXPECT_NE(std::string::npos, error.find("file \"textures\", object 1 (Texture2D)")) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
    // Not even the classes that share the Texture2D storage take one.
    for (const char* className : {"TimeManager", "Cubemap", "Texture3D"})
    {
        SCOPED_TRACE(className);
        // The picture exists in the folder of the path given below, so the class is the only thing
        // wrong with this description.
        const std::string description = std::string(R"({"files": [{"name": "m", "objects": [{"class": ")") +
                                        className + R"(", "localID": 1, "image": "picture.png"}]}]})";
        std::string error;
        EXPECT_FALSE(BuildDataFilesFromText(description, m_Folder.Path() + "/d.json", m_Folder.Path() + "/o", &error));
        EXPECT_NE(std::string::npos, error.find("\"image\" is only for Texture2D objects")) << error;
    }
}

// A broken image file is a broken asset, not a broken description: the
// texture is written from its fields alone, without pixels, and the build
// names the file. A PNG cut short, which the decoder had begun to fill, is
// written the same.
TEST_F(TextureImageDataTest, ABrokenImageFileIsWrittenWithoutPixelsAndNamed)
{
    std::string png;
    {
        std::ifstream in(m_Folder.Path() + "/picture.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Half of the file still begins with the PNG signature, so it is recognised as a PNG and fails
    // only while being decoded. The garbage file fails at recognition, and both must end in the
    // same message.
    std::ofstream(m_Folder.Path() + "/cut.png", std::ios::binary) << png.substr(0, png.size() / 2);
    std::ofstream(m_Folder.Path() + "/garbage.png", std::ios::binary) << "this is no picture at all";
    struct Case
    {
        const char* image;
        const char* reason;
    } cases[] = {
        {"missing.png", "cannot read the image"},
        {"garbage.png", "is neither a JPEG nor a PNG file the engine reads"},
        {"cut.png", "is neither a JPEG nor a PNG file the engine reads"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.image);
        std::string error;
        // The build succeeds and still fills in the error text, so a caller cannot take a
        // non-empty error for a failure and has to look at the result.
        ASSERT_TRUE(Build(std::string("\"image\": \"") + c.image +
                              "\", \"fields\": {\"m_Name\": \"Sprite\", \"m_TextureSettings\": {\"m_FilterMode\": 0}}",
                          &error));
        EXPECT_NE(std::string::npos, error.find("file \"textures\", object 1 (Texture2D)")) << error;
        // The closing quote is part of the search, so the name must stand at the end of a quoted
        // path.
        EXPECT_NE(std::string::npos, error.find(std::string(c.image) + "\"")) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_NE(std::string::npos, error.find("the texture is written without pixels")) << error;
        // The report ends its own line, so that further text can follow it without running on.
        EXPECT_EQ('\n', error.back());
        const DataJSON fields = DumpFields();
        // The fields given survive, while those the image would have supplied stay at zero. For
        // cut.png this also means that no size or pixels from the half-decoded picture are left
        // over.
        EXPECT_EQ("Sprite", fields["m_Name"]);
        EXPECT_EQ(0, fields["m_TextureSettings"]["m_FilterMode"]);
        EXPECT_EQ(0, fields["m_Width"]);
        EXPECT_EQ(0, fields["m_CompleteImageSize"]);
        EXPECT_TRUE(fields["image data"].empty()) << fields["image data"].dump();
    }
}

TEST_F(TextureImageDataTest, ShortImageDataDumpsAsNoPixelsWithTheErrorLogged)
{
    std::string error;
    // A valid texture to begin with: 2 x 2 pixels of 4 bytes are the 16 bytes given. The data tool
    // will build it, so the mismatch is made afterwards in the file itself.
    ASSERT_TRUE(Build("\"fields\": {\"m_Name\": \"Short\", \"m_Width\": 2, \"m_Height\": 2, "
                      "\"m_CompleteImageSize\": 16, \"m_TextureFormat\": 4, \"m_ImageCount\": 1, "
                      "\"image data\": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]}",
                      &error))
        << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder.Path() + "/out/textures", true, &dump, &error)) << error;
    // Shows that the file reads well before it is changed, so the later failure comes from the
    // changed byte alone.
    EXPECT_EQ(16, dump["objects"][0]["fields"]["m_CompleteImageSize"]);

    // m_CompleteImageSize, after "Short" (4 + 8 bytes) and two sizes, made 32.
    const std::string path = m_Folder.Path() + "/out/textures";
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The object starts at dataOffset + byteStart. The name takes a 4-byte length and 5 characters
    // padded to 8, which is 12; width and height take 4 each, which gives 20.
    const size_t at = size_t(dump["header"]["dataOffset"].get<int>()) + dump["objects"][0]["byteStart"].get<size_t>() + 20;
    // Guards the offset: if the layout changes, the test stops here and does not alter some other
    // byte. The low byte is stored first, so changing this one turns 16 into 32.
    ASSERT_EQ(16, bytes[at]);
    bytes[at] = 32;
    // Written back at the same length, so the offsets in the header still hold and 16 bytes of
    // pixels now face a size of 32.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    // Created after the first dump, so it holds only what the second one logs.
    LogCapture log;
    ASSERT_TRUE(DumpSerializedFile(path, true, &dump, &error)) << error;
    const DataJSON& fields = dump["objects"][0]["fields"];
    // The dump succeeds, but size and pixels are dropped together, so the two never disagree. The
    // width is kept, as it was read correctly.
    EXPECT_EQ(0, fields["m_CompleteImageSize"]);
    EXPECT_EQ(DataJSON::array(), fields["image data"]);
    EXPECT_EQ(2, fields["m_Width"]);
    EXPECT_TRUE(log.Contains("Texture 'Short' has 16 bytes of image data, fewer than its 1 images of 32 bytes"));
}
} // namespace
