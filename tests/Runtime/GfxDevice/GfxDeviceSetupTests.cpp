/*
 * Runs device initialization against recording factories, one for each OpenGL ES level.
 * InitializeGfxDevice creates a context, picks the factory registered for its level and installs
 * the device that factory returns. The factories note how often they ran and which level was
 * current, so the tests can follow the choice made. Settings, factories, context and device are
 * process-wide, so the fixture puts them back after each test.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Support/LogCapture.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
struct FactoryRecord
{
    // Zero calls shows that setup stopped earlier or chose the other level.
    int calls = 0;
    GLESAPILevel contextLevel = kGLESAPINone;
    // Owns the device in these tests: TearDown deletes it through this pointer.
    TestGfxDevice* made = nullptr;
};
FactoryRecord g_Level2;
FactoryRecord g_Level1;

GfxDevice* Make(FactoryRecord& record, TestGfxDevice::VBOKind kind)
{
    ++record.calls;
    // Sampled inside the factory, which proves the context exists before the device is built.
    record.contextLevel = GetGLESAPILevel();
    record.made = new TestGfxDevice(kind);
    return record.made;
}
GfxDevice* MakeLevel2()
{
    return Make(g_Level2, TestGfxDevice::kVBOsGLES20);
}
GfxDevice* MakeLevel1()
{
    return Make(g_Level1, TestGfxDevice::kVBOsGLES);
}

class GfxDeviceSetupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing the records also drops pointers to devices the previous TearDown deleted, so
        // none is deleted twice.
        g_Level2 = FactoryRecord();
        g_Level1 = FactoryRecord();
        RegisterGfxDeviceFactory(kGLESAPI2, MakeLevel2);
        RegisterGfxDeviceFactory(kGLESAPI1, MakeLevel1);
        // Google Test allows one standard output capture at a time, so a test in this fixture must
        // not start its own.
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        // Uninstall first, so the global pointer never refers to a deleted device. The devices
        // then go before the context they were made under. A record whose factory never ran holds
        // null, and deleting null does nothing.
        SetGfxDevice(nullptr);
        delete g_Level2.made;
        delete g_Level1.made;
        DestroyGLESContext();
        SetGLESContextSettings(DefaultGLESContextSettings());
        // Back to the engine's own factories.
        RegisterGfxDeviceFactory(kGLESAPI2, CreateGfxDeviceGLES20);
        RegisterGfxDeviceFactory(kGLESAPI1, nullptr);
    }
};
} // namespace

TEST_F(GfxDeviceSetupTest, InvalidDisplayFailsDeviceCreationCleanly)
{
    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.display = ":77";
    SetGLESContextSettings(settings);
    LogCapture log;
    EXPECT_FALSE(InitializeGfxDevice());
    // Context creation comes first, so its failure means neither factory is tried.
    EXPECT_EQ(0, g_Level2.calls);
    EXPECT_EQ(0, g_Level1.calls);
    EXPECT_EQ(kGLESAPINone, GetGLESAPILevel());
    EXPECT_EQ(1u, log.CountContaining("Could not create an OpenGL ES context"));
}

TEST_F(GfxDeviceSetupTest, ES2ContextGetsTheLevel2Device)
{
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(1, g_Level2.calls);
    EXPECT_EQ(0, g_Level1.calls);
    // The factory runs with the context current, so its probe can query GL.
    EXPECT_EQ(kGLESAPI2, g_Level2.contextLevel);
    // Both accessors return the very object the factory made, with no wrapper in between.
    EXPECT_EQ(g_Level2.made, &GetGfxDevice());
    EXPECT_EQ(g_Level2.made, &GetRealGfxDevice());
}

TEST_F(GfxDeviceSetupTest, ForcedAPI1GetsTheLevel1Device)
{
    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.forceAPI1 = true;
    SetGLESContextSettings(settings);
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(0, g_Level2.calls);
    EXPECT_EQ(1, g_Level1.calls);
    EXPECT_EQ(kGLESAPI1, g_Level1.contextLevel);
    EXPECT_EQ(g_Level1.made, &GetGfxDevice());
}

TEST_F(GfxDeviceSetupTest, ALevelWithoutADeviceFailsAndReleasesTheContext)
{
    // The context still comes up as level 2, but there is nothing to build a device with, so setup
    // has to undo the context again.
    RegisterGfxDeviceFactory(kGLESAPI2, nullptr);
    LogCapture log;
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_EQ(kGLESAPINone, GetGLESAPILevel());
    EXPECT_EQ(1u, log.CountContaining("No graphics device for the OpenGL ES 2.0 context"));
}

TEST_F(GfxDeviceSetupTest, UnknownAPILevelIsNotRegistered)
{
    LogCapture log;
    // The refusal shows as exactly one log line.
    RegisterGfxDeviceFactory(3, MakeLevel2);
    EXPECT_EQ(1u, log.Count());
}
