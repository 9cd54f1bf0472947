#pragma once
// The device and system services the host and the screen manager call: the
// host's root view, the screen size, the idle timer, the screen density and
// the bundle path (the device generation and the system version are
// Platform/gles/HostDeviceFacts.h's). Main thread; the caches have no lock.

#include <string>

class UIView;

// The view that holds the GL view (the main window), set once by the host.
void SetRootView(UIView* view);
UIView* GetRootView();
// The first of the root view's subviews backed by an EAGL layer; null
// without a root view or such a subview.
UIView* FindGLView();

// Stores the created GL view's drawable size as the screen manager's current
// size. [Units: pixels]
void SetScreenSize(int width, int height);

// The idle timer: the screen may darken unless it is disabled.
void SetScreenCanDarken(bool canDarken);
bool GetScreenCanDarken();

// 160 per point (an iPad: 167 for generation 15, else 130), times the main
// screen's scale where screens answer it.
float GetScreenDPI();

// The main bundle's path (absolute), asked once and cached.
const std::string& GetBundlePath();
// Forgets the cached path (tests that change the bundle).
void ResetBundlePathCache();
// Where the player reads its data: the bundle's path joined with "Data".
std::string GetDataPath();

// The system language code of the user's first preferred language
// ("AppleLanguages" in the standard user defaults): 10 for "en", 15 for
// "de", ... and 40 when unknown, as SystemLanguage numbers them. Computed
// once.
int GetSystemLanguage();
// Forgets the computed language (tests that change the device's languages).
void ResetSystemLanguageCache();

// 0 not reachable, 1 through the carrier's data network, 2 through a local
// network: the simulated device's reachability (the host makes no network
// query).
int GetInternetReachability();

// The operating system's name and version.
const char* GetSystemName();

// The device's user-visible name and its model text ("iPhone"), read once.
const char* GetDeviceName();
const char* GetDeviceModel();
// 32 lower-case hexadecimal digits: the MD5 digest of the "en0" interface's
// link-level address written "%02X:%02X:%02X:%02X:%02X:%02X". Without that
// interface it prints "Error: if_nametoindex error" and answers "", and the
// next call tries again; otherwise computed once.
const char* GetDeviceUniqueIdentifier();
// Forgets the names and the identifier read so far (tests that change the
// device).
void ResetDeviceStringCaches();
