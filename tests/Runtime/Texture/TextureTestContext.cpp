/*
 * Supplies the recording device and the fixture that the texture tests share. Classes are
 * registered once, before the first test, since creating and finding objects depends on the
 * registry. SetUp() installs the device, NewTexture() hands out objects that TearDown() destroys,
 * and CallsOf() filters what the device recorded.
 */
#include "TextureTestContext.h"

#include "Runtime/ClassRegistry/RegisterAllClasses.h"

namespace
{
class ClassRegistryEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
    }
};
// The initializer registers the environment before main() runs; the test framework then owns and
// deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ClassRegistryEnvironment);
} // namespace

void UploadCapturingDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                            int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                            int masterTextureLimit, int lightmapFormat, int colorSpace)
{
    RecordingGfxDevice::UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                        masterTextureLimit, lightmapFormat, colorSpace);
    Upload upload = {texture, width, height, format, mipCount, masterTextureLimit, {}};
    // The bytes are copied because the caller may free its pixels right after the upload. Null or
    // empty data leaves the vector empty.
    if (data != nullptr && dataSize > 0)
        upload.bytes.assign(data, data + dataSize);
    uploads.push_back(upload);
}

void TextureTest::SetUp()
{
    SetGfxDevice(&m_Device);
}

void TextureTest::TearDown()
{
    // Textures go while the device is still installed, and before the global settings are reset,
    // so the setters find none left to update.
    vector_labeled<Object*> textures;
    Object::FindAllDerivedObjectPointers(ClassID::Texture, &textures, false);
    for (Object* texture : textures)
        Object::DestroyLocked(texture);
    Texture::SetAnisotropicFiltering(kAnisotropicDisable);
    Texture::SetMasterTextureLimit(0, false);
    SetGfxDevice(nullptr);
}

Texture2D& TextureTest::NewTexture(const char* name)
{
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    texture->SetName(name);
    return *texture;
}

Texture2D& TextureTest::NewTexture(int width, int height, TextureFormat format, bool mipMap)
{
    Texture2D& texture = NewTexture();
    EXPECT_TRUE(texture.InitStorage(width, height, format, mipMap ? Texture2D::kInitStorageMipChain : 0, 1));
    return texture;
}

std::vector<std::string> TextureTest::CallsOf(const char* name) const
{
    std::vector<std::string> arguments;
    for (const RecordedGfxCall& call : m_Device.GetCalls())
        if (call.name == name)
            arguments.push_back(call.arguments);
    return arguments;
}
