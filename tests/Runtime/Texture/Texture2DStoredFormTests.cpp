/*
 * Fixes the byte form in which Texture2D is stored and what reading does with fields that
 * contradict each other. One small texture is compared with hand-written hex in both directions.
 * The other inputs come from StoredForm, which lays out a StoredFields in the same order, so a
 * test changes only the fields it is about. Bad pixel data does not make a read fail: the texture
 * keeps its other fields, drops the pixels and logs one error.
 */
#include "TextureTestContext.h"

#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

namespace
{
// A 2 x 1 RGBA32 texture named "T" as stored, field by field.
const char* const kStoredTexture =
    "01000000 54000000"                            // m_Name "T", aligned
    "02000000 01000000 08000000 04000000"          // width, height, image size, format
    "000101 00"                                    // mip map, readable, read allowed, alignment
    "01000000 02000000"                            // image count, dimension
    "01000000 01000000 00000000 00000000"          // filter, aniso, mip bias, wrap
    "00000000 00000000"                            // lightmap format, colour space
    "08000000 01020304 05060708";                  // image data

// The defaults agree with each other: 2 x 2 texels of 4 bytes are 16, which is both the declared
// image size and the length of the data.
struct StoredFields
{
    int width = 2, height = 2, completeSize = 16, format = kTexFormatRGBA32;
    bool mipMap = false;
    int imageCount = 1;
    std::vector<uint8_t> data = std::vector<uint8_t>(16, 0x11);
};

std::vector<uint8_t> StoredForm(const StoredFields& f)
{
    std::vector<uint8_t> bytes;
    AppendString(bytes, "Broken");
    for (int value : {f.width, f.height, f.completeSize, f.format})
        Append(bytes, Int32Bytes(value));
    // Three flags and one byte of padding, which brings the next integer back to a multiple of
    // four.
    Append(bytes, {uint8_t(f.mipMap), 1, 1, 0});
    // After the image count come dimension, filter, aniso, mip bias, wrap, lightmap format and
    // colour space, as in kStoredTexture.
    for (int value : {f.imageCount, 2, 1, 1, 0, 0, 0, 0})
        Append(bytes, Int32Bytes(value));
    // Taken from the data itself and not from image count times image size, so that a case can
    // make the two disagree.
    Append(bytes, Int32Bytes(int32_t(f.data.size())));
    Append(bytes, f.data);
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

TEST_F(TextureTest, StoredFormMatchesItsHandWrittenBytes)
{
    Texture2D& texture = NewTexture("T");
    ASSERT_TRUE(texture.InitStorage(2, 1, kTexFormatRGBA32, 0, 1));
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(texture.GetRawImageData(), pixels, 8);
    // Passing the text through bytes and back removes its spaces, leaving only the digits to
    // compare.
    EXPECT_EQ(ToHex(FromHex(kStoredTexture)), WriteObjectHex(texture));

    // 0x4000 marks the fields the stream aligns after, 0x8000 the aligned string.
    const std::vector<std::string> layout = {
        "m_Name string 8001",         "m_Width int 10",          "m_Height int 10",
        "m_CompleteImageSize int 10", "m_TextureFormat int 1",   "m_MipMap bool 10",
        "m_IsReadable bool 0",        "m_ReadAllowed bool 4010", "m_ImageCount int 10",
        "m_TextureDimension int 1",   "m_TextureSettings GLTextureSettings 0",
        "m_LightmapFormat int 0",     "m_ColorSpace int 0",      "image data TypelessData 4001"};
    EXPECT_EQ(layout, FieldLayout(texture));

    Texture2D& read = NewTexture();
    ASSERT_TRUE(ReadObjectHex(read, kStoredTexture));
    EXPECT_STREQ("T", read.GetName());
    EXPECT_EQ(2, read.PixelWidth());
    EXPECT_EQ(2, read.DeviceWidth());
    EXPECT_EQ(8, read.GetCompleteImageSize());
    ASSERT_NE(nullptr, read.GetRawImageData());
    EXPECT_EQ(0, std::memcmp(pixels, read.GetRawImageData(), 8));
    // Texel (1, 0) is the second group of four bytes, 5 to 8.
    EXPECT_EQ(ColorRGBAf(5.0f / 255, 6.0f / 255, 7.0f / 255, 8.0f / 255), read.GetPixel(0, 1, 0));
}

TEST_F(TextureTest, StoredTexturesThatCannotHoldTheirPixelsKeepNone)
{
    struct Case
    {
        const char* name;
        StoredFields fields;
    };
    std::vector<Case> cases(8);
    cases[0].name = "image data shorter than image count times image size";
    // Two images of 16 bytes need 32, but the data still has 16.
    cases[0].fields.imageCount = 2;
    cases[1].name = "image size below what 2 x 2 RGBA32 needs";
    cases[1].fields.completeSize = 4;
    cases[2].name = "image size below what the mip chain needs";
    // The chain of a 2 x 2 texture needs 16 + 4 = 20 bytes, more than the 16 declared.
    cases[2].fields.mipMap = true;
    cases[3].name = "width above 10000";
    cases[3].fields.width = 10001;
    cases[4].name = "undefined format";
    cases[4].fields.format = 25;
    cases[5].name = "pixels without an image size";
    cases[5].fields.completeSize = 0;
    // Any size of these formats needs no bytes: the pixels cannot be laid out.
    cases[6].name = "pixels of a format without a stored size";
    cases[6].fields.format = kTexFormatUnsized38;
    // Stays within the limit of 10000 tested above, so the width alone is no reason to refuse the
    // texture.
    cases[6].fields.width = 9999;
    cases[7].name = "pixels of a texture of no height";
    cases[7].fields.height = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = NewTexture();
        LogCapture log;
        ASSERT_TRUE(ReadObjectBytes(texture, StoredForm(c.fields)));
        // Has to stop the test on failure, because the next lines index the first message.
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("Texture 'Broken'"));
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
        EXPECT_EQ(nullptr, texture.GetRawImageData());
        EXPECT_EQ(0, texture.GetCompleteImageSize());
        // Nothing reads or uploads past the block afterwards.
        log.Clear();
        ColorRGBA32 colors[4];
        texture.GetPixels32(0, colors);
        texture.UploadToDevice(false);
        EXPECT_EQ(0, Device().CountCalls("UploadTexture2D"));
        // The stored form written back is consistent: no image data.
        std::vector<uint8_t> written = WriteObjectBytes(texture);
        // The image data comes last in the stored form, so with no bytes to follow, its length of
        // 0 is the final four bytes.
        EXPECT_EQ(Int32Bytes(0), std::vector<uint8_t>(written.end() - 4, written.end()));
    }
}

TEST_F(TextureTest, ADroppedCPUCopyReadsQuietlyAndLongerDataIsKept)
{
    StoredFields dropped;
    // Size and data are both empty here and so agree, unlike the case above of pixels without an
    // image size, and nothing is logged.
    dropped.completeSize = 0;
    dropped.data.clear();
    Texture2D& texture = NewTexture();
    LogCapture log;
    ASSERT_TRUE(ReadObjectBytes(texture, StoredForm(dropped)));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(nullptr, texture.GetRawImageData());
    EXPECT_EQ(2, texture.PixelWidth());

    StoredFields longer;
    // Eight bytes more than one image of 16 needs.
    longer.data.resize(24, 0x22);
    Texture2D& kept = NewTexture();
    ASSERT_TRUE(ReadObjectBytes(kept, StoredForm(longer)));
    EXPECT_EQ(0u, log.Count());
    ASSERT_NE(nullptr, kept.GetRawImageData());
    // Written back with image count times image size bytes.
    std::vector<uint8_t> written = WriteObjectBytes(kept);
    // The default form holds 16 bytes of data, so equal lengths mean that the 8 surplus bytes were
    // not written.
    EXPECT_EQ(StoredForm(StoredFields()).size(), written.size());
}

TEST_F(TextureTest, ReadingAgainReplacesThePixels)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(ReadObjectHex(texture, kStoredTexture));
    StoredFields other;
    other.data.assign(16, 0x33);
    ASSERT_TRUE(ReadObjectBytes(texture, StoredForm(other)));
    EXPECT_EQ(2, texture.PixelHeight());
    // The first read left 2 x 1 texels in 8 bytes, so byte 15 exists only if the block was
    // replaced by a larger one.
    EXPECT_EQ(0x33, texture.GetRawImageData()[15]);
}
} // namespace
