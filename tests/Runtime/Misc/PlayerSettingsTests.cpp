/*
 * Checks how the player settings hold their values in range and answer by them. Each test works on
 * a new PlayerSettings object, sets its fields directly and reads back the outcome. The color
 * space test also writes the global graphics caps, which the fixture puts back.
 */
#include "PlayerTestContext.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class PlayerSettingsTest : public testing::Test
{
protected:
    void SetUp() override { m_Settings = PlayerTestContext::Create<PlayerSettings>(); }
    void TearDown() override
    {
        Object::Destroy(m_Settings);
        // A global that outlives the test: left true, it would let a later test get linear color.
        gGraphicsCaps.hasSRGBReadWrite = false;
    }

    PlayerSettings* m_Settings = nullptr;
};

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    struct Case
    {
        int renderingPath, colorSpace;
        int expectedPath, expectedSpace;
    };
    // Paths are held to 0 to 2 and color spaces to 0 to 1, each on its own: 7 becomes 2 while -3
    // becomes 0.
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
    EXPECT_EQ(0u, log.Count());

    // The first indices past either end of 0 to 3: each gives false and logs one error.
    for (int index : {4, -1})
    {
        SCOPED_TRACE(index);
        log.Clear();
        EXPECT_FALSE(m_Settings->GetAllowedAutorotation(index));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("orientation out of range", log.Entries()[0].message);
        EXPECT_EQ("Runtime/Misc/ProjectSettings", log.Entries()[0].file);
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
    }
}

TEST_F(PlayerSettingsTest, LinearColorSpaceNeedsTheDevice)
{
    m_Settings->m_ActiveColorSpace = 1;
    gGraphicsCaps.hasSRGBReadWrite = false;
    // The stored setting stays 1; without sRGB support the answer falls back to 0.
    EXPECT_EQ(0, m_Settings->GetDesiredColorSpace());
    gGraphicsCaps.hasSRGBReadWrite = true;
    EXPECT_EQ(1, m_Settings->GetDesiredColorSpace());
    m_Settings->m_ActiveColorSpace = 0;
    EXPECT_EQ(0, m_Settings->GetDesiredColorSpace());
}
} // namespace
