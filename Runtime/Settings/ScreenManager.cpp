/*
 * Stores requests for a size or a fullscreen mode and carries them out later in Update. Many of
 * the other operations are neutral defaults that report a fixed value or do nothing. One global
 * pointer holds the installed manager, which is owned here and deleted on replacement or release.
 */
#include "Runtime/Settings/ScreenManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
ScreenManager* g_ScreenManager = nullptr;
}

// In the request fields -1 means nothing is pending. The fullscreen request is an int for that
// reason: -1 none, 0 windowed, 1 fullscreen.
ScreenManager::ScreenManager()
    : m_RequestedWidth(-1)
    , m_RequestedHeight(-1)
    , m_RequestedFullscreen(-1)
    , m_RequestedRefreshRate(-1)
    , m_RequestedResolutionFullscreen(false)
    , m_AllowCursorLock(true)
    , m_CursorInsideWindow(false)
    , m_IsFullscreen(false)
    , m_Width(0)
    , m_Height(0)
    , m_AllowedAutorotation(0)
    , m_ScreenOrientation(kPortrait)
    , m_RequestedOrientation(kScreenOrientationUnknown)
{
}

ScreenManager::~ScreenManager()
{
}

void ScreenManager::Update()
{
    // Both sizes must be set, so a width or height of -1 never counts as a request.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedResolutionFullscreen,
                               m_RequestedRefreshRate);
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
    }
    // Handled after the resolution, so when both are pending the separate fullscreen request
    // decides the final mode.
    if (m_RequestedFullscreen != -1)
    {
        SetIsFullscreenImmediate(m_RequestedFullscreen != 0);
        m_RequestedFullscreen = -1;
    }
}

// False reports that no change was made.
bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

ScreenManager::Resolutions ScreenManager::GetResolutions() const
{
    return Resolutions();
}

Resolution ScreenManager::GetCurrentResolution() const
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

bool ScreenManager::GetShowCursor() const
{
    return true;
}

void ScreenManager::SetShowCursor(bool)
{
}

bool ScreenManager::GetLockCursor() const
{
    return false;
}

void ScreenManager::SetLockCursor(bool)
{
}

int ScreenManager::GetSleepTimeout() const
{
    return -1;
}

void ScreenManager::SetSleepTimeout(int)
{
}

bool ScreenManager::GetCursorInsideWindow() const
{
    return m_CursorInsideWindow;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Sets the visibility to its present value once the flag has changed, so a setter that depends
    // on the flag sees the new one.
    SetShowCursor(GetShowCursor());
}

int ScreenManager::GetWidth() const
{
    return m_Width;
}

int ScreenManager::GetHeight() const
{
    return m_Height;
}

float ScreenManager::GetDPI() const
{
    return 0.0f;
}

bool ScreenManager::IsFullscreen() const
{
    return m_IsFullscreen;
}

int ScreenManager::GetScreenOrientation() const
{
    return m_ScreenOrientation;
}

void ScreenManager::SetScreenOrientation(int orientation)
{
    m_ScreenOrientation = orientation;
}

void ScreenManager::SetScreenSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

// There is one slot, not a queue: a second call before the next Update overwrites the first.
void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedResolutionFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::RequestSetFullscreen(bool fullscreen)
{
    m_RequestedFullscreen = fullscreen ? 1 : 0;
}

void ScreenManager::SetIsFullscreenImmediate(bool fullscreen)
{
    // Skipped when the mode already matches, which avoids a needless resolution change. Otherwise
    // the present size is kept.
    if (IsFullscreen() != fullscreen)
        SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Forbidding the lock also releases it at once; allowing it does not take the lock.
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::SetAllowedOrientationBit(uint32_t bit, bool allowed)
{
    // Other bits stay as they are: clearing binary 100 from 101 leaves 001.
    if (allowed)
        m_AllowedAutorotation |= bit;
    else
        m_AllowedAutorotation &= ~bit;
}

ScreenManager& GetScreenManager()
{
    // Needs an installed manager; the pointer form can be tested for null.
    return *g_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager;
}

void InstallScreenManager(ScreenManager* manager)
{
    // Installing the same manager again must not delete it, hence the second test.
    if (g_ScreenManager != nullptr && g_ScreenManager != manager)
        ReleaseScreenManager();
    g_ScreenManager = manager;
}

void ReleaseScreenManager()
{
    ORREX_DELETE(g_ScreenManager, kMemDefault);
    // Cleared so that later callers get null rather than a deleted manager.
    g_ScreenManager = nullptr;
}
