/*
 * Checks how ScreenManager holds screen settings and when it acts on requests, using the plain
 * class for stored values and RecordingScreenManager for what would reach a device. A resolution
 * or full-screen request only waits until Update, which applies it and appends one entry per
 * applied change to the changes list. That list grows over a whole test, so later expectations
 * repeat the earlier entries.
 */
#include "RecordingScreenManager.h"

#include <gtest/gtest.h>

namespace
{
typedef RecordingScreenManager::Change Change;

TEST(ScreenManager, StartsWithNoRequestsInPortrait)
{
    ScreenManager screen;
    EXPECT_EQ(0, screen.GetWidth());
    EXPECT_EQ(kPortrait, screen.GetScreenOrientation());
    EXPECT_EQ(kScreenOrientationUnknown, screen.GetRequestedOrientation());
    EXPECT_EQ(0u, screen.GetAllowedAutorotation());
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_EQ(-1, screen.GetSleepTimeout());
    EXPECT_TRUE(screen.GetResolutions().empty());
    screen.SetScreenSize(480, 320);
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(480, current.width);
    EXPECT_EQ(320, current.height);
    EXPECT_EQ(0, current.refreshRate);
    // The base has no device to change.
    EXPECT_FALSE(screen.SetResolutionImmediate(1, 1, true, 0));
    // The refused change must leave the size at 480, not store the requested 1.
    EXPECT_EQ(480, screen.GetWidth());
}

TEST(ScreenManager, OnlyTheLastResolutionRequestOfAFrameIsApplied)
{
    RecordingScreenManager screen;
    screen.SetScreenSize(480, 320);
    screen.RequestResolution(1024, 768, false, 60);
    screen.RequestResolution(640, 480, true, 30);
    EXPECT_TRUE(screen.changes.empty());
    screen.Update();
    EXPECT_EQ(std::vector<Change>({{640, 480, true, 30}}), screen.changes);
    // A second Update without a new request adds nothing, so applying a request also uses it up.
    screen.Update();
    EXPECT_EQ(1u, screen.changes.size());
}

TEST(ScreenManager, FullScreenRequestChangesOnlyADifferentState)
{
    RecordingScreenManager screen;
    screen.SetScreenSize(480, 320);
    // The screen is already windowed, so this request asks for no change and Update must drop it.
    screen.RequestSetFullscreen(false);
    screen.Update();
    EXPECT_TRUE(screen.changes.empty());

    screen.RequestSetFullscreen(true);
    screen.Update();
    // A full-screen change keeps the current 480 by 320 and passes 0 as the refresh rate.
    EXPECT_EQ(std::vector<Change>({{480, 320, true, 0}}), screen.changes);
    EXPECT_TRUE(screen.IsFullscreen());

    // A resolution request and a full-screen request in one frame: the
    // resolution first, then the full-screen state against it.
    screen.RequestResolution(800, 600, true, 60);
    screen.RequestSetFullscreen(false);
    screen.Update();
    EXPECT_EQ(std::vector<Change>({{480, 320, true, 0}, {800, 600, true, 60}, {800, 600, false, 0}}),
              screen.changes);
}

TEST(ScreenManager, CursorRules)
{
    RecordingScreenManager screen;
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    screen.SetAllowCursorLock(true);
    screen.showCursor = false;
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    // Three setter calls leave two entries in this order, so at least one of them makes no cursor
    // call.
    EXPECT_EQ(std::vector<std::string>({"unlock", "hide"}), screen.cursorCalls);
}

TEST(ScreenManager, AutorotationBitsChangeOneAtATime)
{
    ScreenManager screen;
    for (uint32_t bit : {kAutorotateToPortrait, kAutorotateToPortraitUpsideDown, kAutorotateToLandscapeLeft,
                         kAutorotateToLandscapeRight})
        screen.SetAllowedOrientationBit(bit, true);
    EXPECT_EQ(15u, screen.GetAllowedAutorotation());
    screen.SetAllowedOrientationBit(kAutorotateToLandscapeLeft, false);
    EXPECT_EQ(4u, uint32_t(kAutorotateToLandscapeLeft));
    EXPECT_EQ(11u, screen.GetAllowedAutorotation());
    // Clearing a bit that is already clear must change nothing: 15 without 4 is 11, and it stays
    // 11, where toggling would give 15 again and subtracting would give 7.
    screen.SetAllowedOrientationBit(kAutorotateToLandscapeLeft, false);
    EXPECT_EQ(11u, screen.GetAllowedAutorotation());
}
} // namespace
