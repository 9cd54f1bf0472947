#pragma once
// The current device: idiom, system version, model and its physical
// orientation. An orientation change (the scripted `device orientation N`)
// to a new value posts UIDeviceOrientationDidChangeNotification while the device generates
// orientation notifications. Main thread only.

#include "Platform/uikit/SimulatedDevice.h"

enum UIDeviceOrientation
{
    kUIDeviceOrientationUnknown = 0,
    kUIDeviceOrientationPortrait = 1,
    kUIDeviceOrientationPortraitUpsideDown = 2,
    kUIDeviceOrientationLandscapeLeft = 3,
    kUIDeviceOrientationLandscapeRight = 4,
    kUIDeviceOrientationFaceUp = 5,
    kUIDeviceOrientationFaceDown = 6,
};

class UIDevice
{
public:
    static UIDevice& CurrentDevice();

    UIUserInterfaceIdiom GetUserInterfaceIdiom() const { return GetSimulatedDevice().idiom; }
    // The system's name, as the device of this generation reports it.
    const char* GetSystemName() const { return "iPhone OS"; }
    const char* GetSystemVersion() const { return GetSimulatedDevice().systemVersion.c_str(); }
    const char* GetModel() const { return GetSimulatedDevice().model.c_str(); }

    // A UIDeviceOrientation value; the simulated device starts upright.
    int GetOrientation() const { return m_Orientation; }
    // The device turned. [Limit: 0 to 6]; other values are logged and ignored.
    void SetOrientation(int orientation);

    bool IsGeneratingDeviceOrientationNotifications() const { return m_Generating; }
    void BeginGeneratingDeviceOrientationNotifications() { m_Generating = true; }
    void EndGeneratingDeviceOrientationNotifications() { m_Generating = false; }

private:
    int m_Orientation = kUIDeviceOrientationPortrait;
    bool m_Generating = false;
};
