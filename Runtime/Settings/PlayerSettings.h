#pragma once
// PlayerSettings (class 129, manager slot 0): the project's player options —
// names, default screen size and orientation, allowed autorotation,
// display-buffer formats, rendering path and colour space, accelerometer
// frequency, run in background and others. It is the first object read from
// "mainData", before the graphics device exists, because the host needs the
// orientation and display-buffer options to create its window. Fields that
// only other platforms read are kept: they are part of the file layout.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <string>

// The five supported aspect ratios of the standalone player.
struct AspectRatios
{
    bool m_4_3 = true;
    bool m_5_4 = true;
    bool m_16_10 = true;
    bool m_16_9 = true;
    bool m_Others = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_4_3, "4:3");
        transfer.Transfer(m_5_4, "5:4");
        transfer.Transfer(m_16_10, "16:10");
        transfer.Transfer(m_16_9, "16:9");
        transfer.Transfer(m_Others, "Others");
        transfer.Align();
    }
    static const char* GetTypeString() { return "AspectRatios"; }
};

class PlayerSettings : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)

    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Registers the old names of two fields.
    static void InitializeClass();

    // m_RenderingPath clamped to 0..2, m_ActiveColorSpace to 0..1.
    void CheckConsistency() override;

    // The allowedAutorotateTo... flag of orientation index 0..3 (portrait,
    // portrait upside down, landscape right, landscape left); another index
    // logs and answers false.
    bool GetAllowedAutorotation(int orientationIndex) const;
    // m_ActiveColorSpace when the device can render in linear space, else 0 (gamma).
    int GetDesiredColorSpace() const;

    // Serialized fields, in file order.
    bool AndroidProfiler;
    int defaultScreenOrientation; // 0 portrait ... 4 automatic rotation
    int targetDevice;
    int targetPlatform;
    int targetResolution;
    int accelerometerFrequency; // Hz
    std::string companyName;
    std::string productName;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int m_RenderingPath;
    int m_ActiveColorSpace; // 0 gamma, 1 linear
    bool m_MTRendering;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic; // "Override IPod Music"
    bool usePlayerLog;
    bool xboxSkinOnGPU;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableSpeech;
    int wiiHio2Usage;
    int wiiLoadingScreenRectPlacement;
    ColorRGBAf wiiLoadingScreenBackground;
    int wiiLoadingScreenPeriod;
    std::string wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;
    int debugUnloadMode;

    // Not serialized; the web player's page address and source value, empty here.
    std::string absoluteURL;
    std::string srcValue;

protected:
    ~PlayerSettings() override;
};

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetPlatform, "targetPlatform");
    transfer.Transfer(targetResolution, "targetResolution");
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(xboxSkinOnGPU, "xboxSkinOnGPU");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableSpeech, "xboxEnableSpeech");
    transfer.Align();
    transfer.Transfer(wiiHio2Usage, "wiiHio2Usage");
    transfer.Transfer(wiiLoadingScreenRectPlacement, "wiiLoadingScreenRectPlacement");
    transfer.Transfer(wiiLoadingScreenBackground, "wiiLoadingScreenBackground");
    transfer.Transfer(wiiLoadingScreenPeriod, "wiiLoadingScreenPeriod");
    transfer.Transfer(wiiLoadingScreenFileName, "wiiLoadingScreenFileName");
    transfer.Transfer(wiiLoadingScreenRect, "wiiLoadingScreenRect");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(debugUnloadMode, "debugUnloadMode");
}

// The manager in slot 0; GetPlayerSettingsPtr is null before it is loaded.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
