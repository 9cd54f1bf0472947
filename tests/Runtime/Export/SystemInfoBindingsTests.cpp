// OrrexEngine.SystemInfo and OrrexEngine.Profiler on the running player,
// called as a script calls them, over a capability record the test fills.
#include "PlayerBindingTestContext.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Support/LogCapture.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
// Each test writes the global graphics capability record gGraphicsCaps directly, then reads it
// back through the managed SystemInfo getters, so what is checked is how the bindings turn the
// record into answers. Since the record is shared by the whole process, SetUp keeps a copy and
// TearDown puts it back before the base class tears down. The small helpers wrap one getter call
// and its unboxing by result type. The profiler test needs no record; it reads the log through
// LogCapture instead.
class SystemInfoBindingsTest : public PlayerBindingTest
{
protected:
    void SetUp() override { m_SavedCaps = gGraphicsCaps; }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        ResetDeviceStringCaches();
        PlayerBindingTest::TearDown();
    }

    // A raised exception fails the test without ending it, and a null result gives -12345 instead
    // of being unboxed. No test here accepts that number, so a missing result shows up as a failed
    // comparison.
    static int IntResult(const CallOutcome& outcome)
    {
        EXPECT_EQ("", outcome.raised);
        return outcome.result != nullptr ? *static_cast<int*>(mono_object_unbox(outcome.result)) : -12345;
    }
    static int Int(const char* property) { return IntResult(CallEngine("SystemInfo", property, nullptr)); }
    static bool Bool(const char* property) { return BoolResult(CallEngine("SystemInfo", property, nullptr)); }
    static std::string Text(const char* property) { return StringResult(CallEngine("SystemInfo", property, nullptr)); }
    // The format goes in by address, as the runtime's invoke takes value types; a string or other
    // object is passed as the object itself.
    static bool SupportsFormat(int format)
    {
        return BoolResult(CallEngine("SystemInfo", "SupportsRenderTextureFormat", nullptr, {&format}));
    }

    // A device that renders to textures, with depth render textures.
    static void RenderingToTextures()
    {
        gGraphicsCaps.hasRenderToTexture = true;
        // Every format is cleared before 0 and 1 are switched on, so the answers don't depend on
        // what the record held before. This also lets a test call the helper again to undo its own
        // changes.
        std::fill(std::begin(gGraphicsCaps.supportsRenderTextureFormat),
                  std::end(gGraphicsCaps.supportsRenderTextureFormat), false);
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.supportsRenderTextureFormat[1] = true;
        gGraphicsCaps.maxMRTs = 1;
        gGraphicsCaps.npot = kNPOTRestricted;
    }

    GraphicsCaps m_SavedCaps;
};

TEST_F(SystemInfoBindingsTest, TheCapabilityRecordIsReadAsTheDeviceFilledIt)
{
    // The fraction is chosen to tell truncation from rounding: 127.9 must read as 127, where
    // rounding would give 128.
    gGraphicsCaps.videoMemoryMB = 127.9f;
    gGraphicsCaps.rendererString = "Test Renderer";
    gGraphicsCaps.vendorString = "Test Vendor";
    gGraphicsCaps.fixedVersionString = "OpenGL ES 2.0 Test";
    gGraphicsCaps.vendorID = 0x1010;
    gGraphicsCaps.rendererID = 7;
    gGraphicsCaps.shaderCaps = 30;
    gGraphicsCaps.hasVertexPrograms = true;
    EXPECT_EQ(127, Int("get_graphicsMemorySize")) << "truncated";
    EXPECT_EQ("Test Renderer", Text("get_graphicsDeviceName"));
    EXPECT_EQ("Test Vendor", Text("get_graphicsDeviceVendor"));
    EXPECT_EQ("OpenGL ES 2.0 Test", Text("get_graphicsDeviceVersion"));
    EXPECT_EQ(0x1010, Int("get_graphicsDeviceVendorID"));
    EXPECT_EQ(7, Int("get_graphicsDeviceID"));
    EXPECT_EQ(30, Int("get_graphicsShaderLevel"));
    EXPECT_TRUE(Bool("get_supportsVertexPrograms"));
    EXPECT_EQ(-1, Int("get_graphicsPixelFillrate"));
}

TEST_F(SystemInfoBindingsTest, RenderTextureAnswersNeedRenderTexturesAndAKnownFormat)
{
    RenderingToTextures();
    struct Case
    {
        int format;
        bool supported;
    };
    // Formats 0 and 1 are the two switched on, and 2 is a cleared entry. The values -1 and 1 << 30
    // can't be indices into the table, so they must be answered without reading it.
    const Case cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {10, false}, {11, false}, {1 << 30, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.supported, SupportsFormat(c.format));
    }
    EXPECT_TRUE(Bool("get_supportsRenderTextures"));
    EXPECT_TRUE(Bool("get_supportsImageEffects"));
    EXPECT_TRUE(Bool("get_supportsShadows")) << "the sample build has shadows on";
    EXPECT_EQ(1, Int("get_supportedRenderTargetCount"));

    // Restricted support for sizes that are not powers of two was enough for image effects above;
    // with none they go, though render textures themselves are still there.
    gGraphicsCaps.npot = kNPOTNone;
    EXPECT_FALSE(Bool("get_supportsImageEffects")) << "no screen-sized render textures";
    // Shadows hang on format 1 alone here: format 0 is still on, and so is rendering to textures.
    gGraphicsCaps.supportsRenderTextureFormat[1] = false;
    EXPECT_FALSE(Bool("get_supportsShadows")) << "no depth render textures";

    // The record is refilled so that only hasRenderToTexture differs. Format 0 is still marked as
    // supported and maxMRTs is still 1, yet every answer must be false and the target count 0: the
    // one flag overrides the rest.
    RenderingToTextures();
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_FALSE(Bool("get_supportsRenderTextures"));
    EXPECT_FALSE(SupportsFormat(0));
    EXPECT_FALSE(Bool("get_supportsImageEffects"));
    EXPECT_FALSE(Bool("get_supportsShadows"));
    EXPECT_EQ(0, Int("get_supportedRenderTargetCount"));
}

TEST_F(SystemInfoBindingsTest, TheDeviceFactsAndItsStableIdentifier)
{
    EXPECT_EQ("iPhone OS 6.1", Text("get_operatingSystem"));
    EXPECT_EQ("ARMv7", Text("get_processorType"));
    // The processor count and memory size are only bounded, not pinned to a value, unlike the
    // strings around them.
    EXPECT_GE(Int("get_processorCount"), 1);
    EXPECT_GT(Int("get_systemMemorySize"), 0);
    EXPECT_EQ(1, Int("get_deviceType"));
    EXPECT_TRUE(Bool("get_supportsAccelerometer") && Bool("get_supportsLocationService") && Bool("get_supportsVibration"));
    EXPECT_FALSE(Bool("get_supportsGyroscope")) << "the default phone has none";
    EXPECT_EQ("iPhone", Text("get_deviceModel"));
    EXPECT_EQ("iPhone", Text("get_deviceName"));

    // md5sum of "02:00:00:00:00:01", the default phone's address.
    const std::string identifier = Text("get_deviceUniqueIdentifier");
    EXPECT_EQ("664af1a949e673a78e2e548696f69cd8", identifier);
    EXPECT_TRUE(std::all_of(identifier.begin(), identifier.end(),
                            [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }));
    EXPECT_EQ(identifier, Text("get_deviceUniqueIdentifier"));
}

TEST_F(SystemInfoBindingsTest, TheProfilerRefusesItsSettingsAndReadsEmpty)
{
    const char* const kRefused = "Profiler is not supported in this build";
    MonoBoolean on = 1;
    struct Case
    {
        const char* setter;
        void* argument;
    };
    // The two switches are passed by the address of a MonoBoolean, the log file as a managed
    // string object, so all three fit one void pointer.
    const Case cases[] = {{"set_enabled", &on}, {"set_enableBinaryLog", &on}, {"set_logFile", String("profile.log")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setter);
        // A fresh capture for each setter makes the count of one entry belong to that setter
        // alone.
        LogCapture log;
        EXPECT_EQ("", CallEngine("Profiler", c.setter, nullptr, {c.argument}).raised);
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ(kRefused, log.Entries()[0].message);
        // The mask ignores other mode bits the entry may carry, while the comparison still
        // requires all bits of kErrorMode.
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode & kErrorMode);
    }
    EXPECT_FALSE(BoolResult(CallEngine("Profiler", "get_enabled", nullptr)));
    EXPECT_FALSE(BoolResult(CallEngine("Profiler", "get_enableBinaryLog", nullptr)));
    EXPECT_FALSE(BoolResult(CallEngine("Profiler", "get_supported", nullptr)));
    // The log file reads as a null reference, not as an empty string.
    EXPECT_EQ(nullptr, CallEngine("Profiler", "get_logFile", nullptr).result);
    EXPECT_EQ(0u, *static_cast<unsigned int*>(mono_object_unbox(CallEngine("Profiler", "get_usedHeapSize", nullptr).result)));
    // This capture starts after the refused setters have logged, so it sees only the two sample
    // calls.
    LogCapture quiet;
    EXPECT_EQ("", CallEngine("Profiler", "BeginSample", nullptr, {String("s")}).raised);
    EXPECT_EQ("", CallEngine("Profiler", "EndSample", nullptr).raised);
    EXPECT_TRUE(quiet.Entries().empty()) << "samples do nothing";
}
} // namespace
