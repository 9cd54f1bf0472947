/*
 * Pins down how PlayerSettings is stored and the small rules it applies after loading. One
 * hand-written byte fixture is read into a fresh object and checked field by field, then written
 * out again and compared as bytes, so a field that moves, changes width or loses its padding fails
 * at least one direction. The type tree test guards the names and their order, which the byte
 * tests cannot see. The rest call the consistency, autorotation and colour space methods directly
 * on public fields, and the last of these also depends on a global graphics capability flag.
 */
#include "Support/ObjectBytes.h"
#include "PlayerTestContext.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/SerializeTransfer/TypeTree.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
class PlayerSettingsTest : public testing::Test
{
protected:
    // A new object per test, so values read or set by one test cannot reach the next; TearDown
    // destroys it.
    void SetUp() override { m_Settings = PlayerTestContext::Create<PlayerSettings>(); }
    void TearDown() override
    {
        Object::Destroy(m_Settings);
        // The flag is global and outlives the object. LinearColorSpaceNeedsTheDevice leaves it
        // true, so it is put back here for whatever runs next.
        gGraphicsCaps.hasSRGBReadWrite = false;
    }

    PlayerSettings* m_Settings = nullptr;
};

// Every field in file order, written by hand from the class's field table:
// each bool one byte, the aligns where the table puts them, strings as
// length, bytes and padding to 4.
const char* const kPlayerSettingsHex =
    "01000000"                            // AndroidProfiler, align
    "03000000 02000000 01000000 05000000" // defaultScreenOrientation, targetDevice, targetPlatform, targetResolution
    "1e000000"                            // accelerometerFrequency 30, align
    "05000000 4f727265 78000000"          // companyName "Orrex"
    "03000000 536b7900"                   // productName "Sky"
    "00040000 00030000 c0030000 58020000" // defaultScreenWidth, Height, WidthWeb, HeightWeb
    "07000000 fdffffff"                   // m_RenderingPath 7, m_ActiveColorSpace -3
    "00000000"                            // m_MTRendering, align
    "02000000 ffffffff 00000000"          // ios and android activity indicators, displayResolutionDialog
    "01000100 01010000"                   // the four autorotations, useOS, 32-bit, 24-bit depth, align
    "01010001 00000100 01010000"          // full screen ... xboxEnableSpeech, align
    "ffffffff 04000000"                   // wiiHio2Usage, wiiLoadingScreenRectPlacement
    "0000003f 0000803e 0000803f 00000000" // wiiLoadingScreenBackground (0.5, 0.25, 1, 0)
    "fa000000"                            // wiiLoadingScreenPeriod 250
    "00000000"                            // wiiLoadingScreenFileName ""
    "0000803f 00000040 00004040 00008040" // wiiLoadingScreenRect (1, 2, 3, 4)
    "01000100 01000000"                   // m_SupportedAspectRatios, align
    "02000000";                           // debugUnloadMode

// The fixture gives neighbouring fields different values where it can, so two swapped reads of the
// same width show up as wrong values. Runs of bools depend on their pattern instead: the ten from
// defaultIsFullScreen on are 1 1 0 1 0 0 1 0 1 1, followed by two padding bytes to reach 12.
TEST_F(PlayerSettingsTest, ReadsEveryFieldOfTheHandMadeFixture)
{
    // Spaces in the hex only group it for reading. The size of the decoded bytes is the reference
    // for the consumed count below.
    const std::vector<uint8_t> fixture = FromHex(kPlayerSettingsHex);
    const ObjectReadResult read = ReadObjectBytes(*m_Settings, fixture);
    // A read past the end makes the values below meaningless, so the test stops here instead of
    // reporting dozens of follow-on failures.
    ASSERT_FALSE(read.outOfBounds);
    // Together with the check above this makes the length exact: outOfBounds catches a reader that
    // wants more bytes than there are, and this catches one that leaves some over.
    EXPECT_EQ(fixture.size(), read.consumed);

    // A reference, not a copy, so the checks after CheckConsistency at the end see the changed
    // object.
    const PlayerSettings& s = *m_Settings;
    EXPECT_TRUE(s.AndroidProfiler);
    EXPECT_EQ(3, s.defaultScreenOrientation);
    EXPECT_EQ(2, s.targetDevice);
    EXPECT_EQ(1, s.targetPlatform);
    EXPECT_EQ(5, s.targetResolution);
    EXPECT_EQ(30, s.accelerometerFrequency);
    // Length 5, five characters and three padding bytes. Skipping the padding would shift every
    // later field by three bytes.
    EXPECT_EQ("Orrex", s.companyName);
    EXPECT_EQ("Sky", s.productName);
    EXPECT_EQ(1024, s.defaultScreenWidth);
    EXPECT_EQ(768, s.defaultScreenHeight);
    EXPECT_EQ(960, s.defaultScreenWidthWeb);
    EXPECT_EQ(600, s.defaultScreenHeightWeb);
    // Reading keeps out-of-range values as they are: 7 and -3 arrive unchanged and are only
    // brought into range by CheckConsistency.
    EXPECT_EQ(7, s.m_RenderingPath);
    EXPECT_EQ(-3, s.m_ActiveColorSpace);
    EXPECT_FALSE(s.m_MTRendering);
    EXPECT_EQ(2, s.iosShowActivityIndicatorOnLoading);
    EXPECT_EQ(-1, s.androidShowActivityIndicatorOnLoading);
    EXPECT_EQ(0, s.displayResolutionDialog);
    EXPECT_TRUE(s.allowedAutorotateToPortrait);
    EXPECT_FALSE(s.allowedAutorotateToPortraitUpsideDown);
    EXPECT_TRUE(s.allowedAutorotateToLandscapeRight);
    EXPECT_FALSE(s.allowedAutorotateToLandscapeLeft);
    EXPECT_TRUE(s.useOSAutorotation);
    EXPECT_TRUE(s.use32BitDisplayBuffer);
    EXPECT_FALSE(s.use24BitDepthBuffer);
    EXPECT_TRUE(s.defaultIsFullScreen);
    EXPECT_TRUE(s.runInBackground);
    EXPECT_FALSE(s.captureSingleScreen);
    EXPECT_TRUE(s.overrideIPodMusic);
    EXPECT_FALSE(s.usePlayerLog);
    EXPECT_FALSE(s.xboxSkinOnGPU);
    EXPECT_TRUE(s.xboxEnableAvatar);
    EXPECT_FALSE(s.xboxEnableKinect);
    EXPECT_TRUE(s.xboxEnableKinectAutoTracking);
    EXPECT_TRUE(s.xboxEnableSpeech);
    EXPECT_EQ(-1, s.wiiHio2Usage);
    EXPECT_EQ(4, s.wiiLoadingScreenRectPlacement);
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.0f), s.wiiLoadingScreenBackground);
    EXPECT_EQ(250, s.wiiLoadingScreenPeriod);
    EXPECT_EQ("", s.wiiLoadingScreenFileName);
    EXPECT_EQ(Rectf(1.0f, 2.0f, 3.0f, 4.0f), s.wiiLoadingScreenRect);
    EXPECT_TRUE(s.m_SupportedAspectRatios.m_4_3);
    EXPECT_FALSE(s.m_SupportedAspectRatios.m_5_4);
    EXPECT_TRUE(s.m_SupportedAspectRatios.m_16_10);
    EXPECT_FALSE(s.m_SupportedAspectRatios.m_16_9);
    EXPECT_TRUE(s.m_SupportedAspectRatios.m_Others);
    EXPECT_EQ(2, s.debugUnloadMode);

    // The read-back fix-ups.
    m_Settings->CheckConsistency();
    // 7 drops to the highest path, 2, and -3 rises to the lowest colour space, 0.
    EXPECT_EQ(2, s.m_RenderingPath);
    EXPECT_EQ(0, s.m_ActiveColorSpace);
}

TEST_F(PlayerSettingsTest, WritesTheFixtureBack)
{
    // CheckConsistency is left out on purpose of the comparison: it would turn the stored 7 and -3
    // into 2 and 0, and the bytes would no longer match.
    ASSERT_FALSE(ReadObjectHex(*m_Settings, kPlayerSettingsHex).outOfBounds);
    // Decoding and encoding the constant again removes its grouping spaces, so both sides are in
    // the form ToHex produces.
    EXPECT_EQ(ToHex(FromHex(kPlayerSettingsHex)), WriteObjectHex(*m_Settings));
}

TEST_F(PlayerSettingsTest, FieldNamesVersionAndRenames)
{
    TypeTree root;
    GenerateTypeTree(*m_Settings, root, 0);
    // Wrapped in std::string so that the text is compared; two plain C strings would be compared
    // by address.
    EXPECT_EQ(std::string("PlayerSettings"), root.type.c_str());
    EXPECT_EQ(2, root.version);
    // In file order, since the vectors are compared element by element. These are serialized
    // names, which need not match the member: overrideIPodMusic is stored as "Override IPod
    // Music".
    const std::vector<std::string> expected = {
        "AndroidProfiler", "defaultScreenOrientation", "targetDevice", "targetPlatform", "targetResolution",
        "accelerometerFrequency", "companyName", "productName", "defaultScreenWidth", "defaultScreenHeight",
        "defaultScreenWidthWeb", "defaultScreenHeightWeb", "m_RenderingPath", "m_ActiveColorSpace", "m_MTRendering",
        "iosShowActivityIndicatorOnLoading", "androidShowActivityIndicatorOnLoading", "displayResolutionDialog",
        "allowedAutorotateToPortrait", "allowedAutorotateToPortraitUpsideDown", "allowedAutorotateToLandscapeRight",
        "allowedAutorotateToLandscapeLeft", "useOSAutorotation", "use32BitDisplayBuffer", "use24BitDepthBuffer",
        "defaultIsFullScreen", "runInBackground", "captureSingleScreen", "Override IPod Music", "usePlayerLog",
        "xboxSkinOnGPU", "xboxEnableAvatar", "xboxEnableKinect", "xboxEnableKinectAutoTracking", "xboxEnableSpeech",
        "wiiHio2Usage", "wiiLoadingScreenRectPlacement", "wiiLoadingScreenBackground", "wiiLoadingScreenPeriod",
        "wiiLoadingScreenFileName", "wiiLoadingScreenRect", "m_SupportedAspectRatios", "debugUnloadMode"};
    std::vector<std::string> names;
    for (const TypeTree& child : root.children)
        names.push_back(child.name.c_str());
    EXPECT_EQ(expected, names);
    // Index 41 counts from zero in the list above, next to last of its 43 names. A field added or
    // removed before m_SupportedAspectRatios moves it.
    const TypeTree& ratios = *std::next(root.children.begin(), 41);
    EXPECT_EQ(std::string("AspectRatios"), ratios.type.c_str());
    // Fatal, because the next line steps to the third child and needs it to exist.
    ASSERT_EQ(5u, ratios.children.size());
    EXPECT_EQ(std::string("16:10"), std::next(ratios.children.begin(), 2)->name.c_str());

    const FieldNameConversions& renames = GetFieldNameConversions();
    for (const char* field : {"defaultScreenWidthWeb", "defaultScreenHeightWeb"})
    {
        SCOPED_TRACE(field);
        auto found = renames.find(ClassAndFieldName("PlayerSettings", field));
        // Fatal, because the iterator is dereferenced on the next line and must not be the end.
        ASSERT_NE(renames.end(), found);
        // One old name per field. Which one it is gets checked after the loop, so an extra rename
        // fails here and a misspelt one fails there.
        EXPECT_EQ(1u, found->second.size());
    }
    EXPECT_EQ(1u, renames.at(ClassAndFieldName("PlayerSettings", "defaultScreenWidthWeb")).count("defaultWebScreenWidth"));
    EXPECT_EQ(1u, renames.at(ClassAndFieldName("PlayerSettings", "defaultScreenHeightWeb")).count("defaultWebScreenHeight"));
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    struct Case
    {
        int renderingPath, colorSpace;
        int expectedPath, expectedSpace;
    };
    // Columns are path, space, expected path, expected space. The rows cover above and below the
    // range for both fields, 0 to 2 for the path and 0 to 1 for the space, and a pair already in
    // range that must stay as it is.
    const Case cases[] = {{7, -3, 2, 0}, {-1, 4, 0, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderingPath);
        m_Settings->m_RenderingPath = c.renderingPath;
        m_Settings->m_ActiveColorSpace = c.colorSpace;
        m_Settings->CheckConsistency();
        EXPECT_EQ(c.expectedPath, m_Settings->m_RenderingPath);
        EXPECT_EQ(c.expectedSpace, m_Settings->m_ActiveColorSpace);
    }
}

TEST_F(PlayerSettingsTest, AutorotationByOrientationIndex)
{
    m_Settings->allowedAutorotateToPortrait = true;
    m_Settings->allowedAutorotateToPortraitUpsideDown = false;
    m_Settings->allowedAutorotateToLandscapeRight = false;
    m_Settings->allowedAutorotateToLandscapeLeft = true;
    LogCapture log;
    EXPECT_TRUE(m_Settings->GetAllowedAutorotation(0));
    EXPECT_FALSE(m_Settings->GetAllowedAutorotation(1));
    EXPECT_FALSE(m_Settings->GetAllowedAutorotation(2));
    EXPECT_TRUE(m_Settings->GetAllowedAutorotation(3));
    // Valid indices log nothing, whether the answer is true or false, so false for a disallowed
    // orientation differs from false for a bad index only in the log.
    EXPECT_EQ(0u, log.Count());

    for (int index : {4, -1})
    {
        SCOPED_TRACE(index);
        // Each bad index is to log exactly one entry, so the entry of the previous round has to go
        // first.
        log.Clear();
        EXPECT_FALSE(m_Settings->GetAllowedAutorotation(index));
        // Fatal, since the lines below index the first entry.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("orientation out of range", log.Entries()[0].message);
        EXPECT_EQ("Runtime/Misc/ProjectSettings", log.Entries()[0].file);
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
    }
}

TEST_F(PlayerSettingsTest, LinearColorSpaceNeedsTheDevice)
{
    m_Settings->m_ActiveColorSpace = 1;
    // The wanted space is 1 but the device flag is off, so the answer falls back to 0 while
    // m_ActiveColorSpace itself keeps its 1, as the next query shows.
    gGraphicsCaps.hasSRGBReadWrite = false;
    EXPECT_EQ(0, m_Settings->GetDesiredColorSpace());
    gGraphicsCaps.hasSRGBReadWrite = true;
    EXPECT_EQ(1, m_Settings->GetDesiredColorSpace());
    // The flag is still on here: the capability alone does not select linear, the setting has to
    // ask for it too.
    m_Settings->m_ActiveColorSpace = 0;
    EXPECT_EQ(0, m_Settings->GetDesiredColorSpace());
}
} // namespace
