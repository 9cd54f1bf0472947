#pragma once
// ScreenManager: the engine's view of the display (size, full-screen state,
// resolutions, orientation, allowed autorotation and the cursor). Requests
// for a new resolution or full-screen state are recorded during the frame and
// carried out once by Update at the end of the frame; a second request in the
// same frame replaces the first. This is the base; the platform's screen
// manager overrides the operations that talk to the device. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstdint>

struct Resolution
{
    int width;
    int height;
    int refreshRate;
};

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the allowed-autorotation set; orientation o (1..4) has bit 1 << (o - 1).
enum
{
    kAutorotateToPortrait = 1 << 0,
    kAutorotateToPortraitUpsideDown = 1 << 1,
    kAutorotateToLandscapeLeft = 1 << 2,
    kAutorotateToLandscapeRight = 1 << 3,
};

class ScreenManager
{
public:
    typedef vector_labeled<Resolution> Resolutions;

    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Virtual operations, in slot order.

    // Carries out the pending requests: the resolution first, then full screen.
    virtual void Update();
    // The base has no device: nothing changes and the answer is false.
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual Resolutions GetResolutions() const;
    // (width, height, 0) in the base.
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    virtual bool GetLockCursor() const;
    virtual void SetLockCursor(bool lock);
    // -1: the device's default.
    virtual int GetSleepTimeout() const;
    virtual void SetSleepTimeout(int timeout);
    virtual bool GetCursorInsideWindow() const;
    // Stores it, then re-applies the cursor's current visibility.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual float GetDPI() const;
    virtual bool IsFullscreen() const;
    virtual int GetScreenOrientation() const;
    virtual void SetScreenOrientation(int orientation);
    virtual void SetScreenSize(int width, int height);

    // Requests, carried out by the next Update.
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    bool HasResolutionRequest() const { return m_RequestedWidth != -1 && m_RequestedHeight != -1; }
    void RequestSetFullscreen(bool fullscreen);
    // Changes the full-screen state at once, through SetResolutionImmediate,
    // when it differs from the current one.
    void SetIsFullscreenImmediate(bool fullscreen);

    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // Disallowing also unlocks the cursor.
    void SetAllowCursorLock(bool allow);

    // The allowed-autorotation set. The platform's screen manager tells the
    // host that the rules changed before it changes a bit.
    uint32_t GetAllowedAutorotation() const { return m_AllowedAutorotation; }
    void SetAllowedOrientationBit(uint32_t bit, bool allowed);

    // The orientation scripts asked for; the host applies it.
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }

protected:
    int m_RequestedWidth;
    int m_RequestedHeight;
    int m_RequestedFullscreen; // -1 none, 0 windowed, 1 full screen
    int m_RequestedRefreshRate;
    bool m_RequestedResolutionFullscreen;
    bool m_AllowCursorLock;
    bool m_CursorInsideWindow;
    bool m_IsFullscreen;
    int m_Width;
    int m_Height;
    uint32_t m_AllowedAutorotation;
    int m_ScreenOrientation;
    int m_RequestedOrientation;
};

// The process-wide screen manager. The engine's initialisation installs the
// platform's one; Release deletes it.
ScreenManager& GetScreenManager();
// Null before one is installed.
ScreenManager* GetScreenManagerPtr();
// Takes ownership; the manager must come from ORREX_NEW with kMemDefault.
void InstallScreenManager(ScreenManager* manager);
void ReleaseScreenManager();
