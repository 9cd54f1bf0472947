/*
 * Lets tests run screen code without a device: a resolution request is logged and adopted at once,
 * so later size queries answer with it, and the logs keep their order for tests to compare.
 */
#pragma once
// A screen manager that records what reaches the device: each immediate
// resolution change, and the cursor calls.

#include "Runtime/Settings/ScreenManager.h"

#include <string>
#include <vector>

class RecordingScreenManager : public ScreenManager
{
public:
    struct Change
    {
        int width, height;
        bool fullscreen;
        int refreshRate;
        // Needed to compare whole vectors of changes in one expectation.
        bool operator==(const Change& other) const
        {
            return width == other.width && height == other.height && fullscreen == other.fullscreen &&
                   refreshRate == other.refreshRate;
        }
    };

    std::vector<Change> changes;
    std::vector<std::string> cursorCalls;
    bool showCursor = true;
    int refreshRate = 60;

    bool SetResolutionImmediate(int width, int height, bool fullscreen, int rate) override
    {
        changes.push_back(Change{width, height, fullscreen, rate});
        // Updates the size that GetCurrentResolution reports. The requested rate is only recorded;
        // the reported one stays refreshRate.
        SetScreenSize(width, height);
        m_IsFullscreen = fullscreen;
        return true;
    }
    Resolution GetCurrentResolution() const override { return Resolution{GetWidth(), GetHeight(), refreshRate}; }
    bool GetShowCursor() const override { return showCursor; }
    void SetShowCursor(bool show) override
    {
        // Show and lock calls share one list, so their relative order can be checked.
        cursorCalls.push_back(show ? "show" : "hide");
        showCursor = show;
    }
    void SetLockCursor(bool lock) override { cursorCalls.push_back(lock ? "lock" : "unlock"); }
};
