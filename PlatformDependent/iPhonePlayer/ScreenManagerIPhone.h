#pragma once
// The platform's screen manager: the screen's size follows its orientation
// (portrait orders width below height, landscape above), a resolution change
// is written to the player preferences and the render manager's window, the
// sleep timeout is the idle timer, and the density comes from the device.
// Changing an allowed orientation asks the host to re-evaluate the interface
// orientation at its next check. Main thread only.

#include "Runtime/Settings/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();

    // Orders width and height for the current orientation (1, 2 portrait;
    // 3, 4 landscape; others as given), stores them, sets the render
    // manager's window to (0, 0, width, height) and stores the preferences
    // "Screenmanager Resolution Width", "... Height" and "Screenmanager Is
    // Fullscreen mode". The refresh rate is ignored.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    // (width, height, 60).
    Resolution GetCurrentResolution() const override;
    // 15 while the screen can darken, -1 (never sleep) while it cannot.
    int GetSleepTimeout() const override;
    // -1 keeps the screen on; any other value lets it darken.
    void SetSleepTimeout(int timeout) override;
    float GetDPI() const override;
    // Ignored for the current orientation and for values outside 0 to 5;
    // otherwise stored, then the resolution is set again to the current
    // width and height, full screen, 60 Hz.
    void SetScreenOrientation(int orientation) override;

    // Requests a rotation check, then sets or clears the bit.
    void SetAllowedOrientation(uint32_t bit, bool allowed);
};

// Makes the platform's screen manager (EngineServices::createScreenManager).
ScreenManager* CreateScreenManagerIPhone();

// The host's re-evaluate flag: set when an allowed orientation changes, read
// and cleared by the host's per-frame orientation check.
void RequestRotationCheck();
bool IsRotationCheckRequested();
void ClearRotationCheckRequest();
