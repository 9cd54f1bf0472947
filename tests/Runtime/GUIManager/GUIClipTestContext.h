#pragma once
// The GUI clip state over the recording device and a 320 x 480 screen
// manager, made fresh for each test.

#include "FontTestContext.h"

#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/InputEvent.h"
#include "Runtime/Settings/ScreenManager.h"

class GUIClipTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Screen = ORREX_NEW(LockableScreen, kMemDefault)();
        m_Screen->SetScreenSize(320, 480);
        InstallScreenManager(m_Screen);
        InitializeGUIClipState();
    }
    void TearDown() override
    {
        CleanupGUIClipState();
        ReleaseScreenManager();
        FontTest::TearDown();
    }
    static InputEvent MouseEvent(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        return event;
    }

    // A screen whose cursor lock a test sets directly.
    class LockableScreen : public ScreenManager
    {
    public:
        bool GetLockCursor() const override { return locked; }
        bool locked = false;
    };
    LockableScreen& Screen() { return *m_Screen; }

private:
    LockableScreen* m_Screen = nullptr;
};
