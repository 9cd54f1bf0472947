/*
 * Holds the player options with defaults that stand until serialized data replaces them.
 * InitializeClass maps old field names to current ones for the loader, and CheckConsistency forces
 * two enumerated fields into range. Other code reaches the single instance through the manager
 * table, by reference or by pointer.
 */
#include "Runtime/Settings/PlayerSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

IMPLEMENT_CLASS_WITH_CALLBACKS(PlayerSettings, &PlayerSettings::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

namespace
{
// The source file the orientation error names.
const char* const kProjectSettingsSourceFile = "Runtime/Misc/ProjectSettings";
} // namespace

// Members are initialized in the order the class declares them, which is also the file order, so a
// new field needs its place in the header, here and in Transfer. The strings start empty and the
// aspect ratios take their own defaults.
PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , AndroidProfiler(false)
    , defaultScreenOrientation(0)
    , targetDevice(2)
    , targetPlatform(1)
    , targetResolution(0)
    , accelerometerFrequency(60)
    , defaultScreenWidth(1024)
    , defaultScreenHeight(768)
    , defaultScreenWidthWeb(960)
    , defaultScreenHeightWeb(600)
    , m_RenderingPath(1)
    , m_ActiveColorSpace(0)
    , m_MTRendering(true)
    , iosShowActivityIndicatorOnLoading(-1)
    , androidShowActivityIndicatorOnLoading(-1)
    , displayResolutionDialog(1)
    , allowedAutorotateToPortrait(true)
    , allowedAutorotateToPortraitUpsideDown(true)
    , allowedAutorotateToLandscapeRight(true)
    , allowedAutorotateToLandscapeLeft(true)
    , useOSAutorotation(true)
    , use32BitDisplayBuffer(false)
    , use24BitDepthBuffer(false)
    , defaultIsFullScreen(false)
    , runInBackground(false)
    , captureSingleScreen(false)
    , overrideIPodMusic(false)
    , usePlayerLog(true)
    , xboxSkinOnGPU(true)
    , xboxEnableAvatar(false)
    , xboxEnableKinect(false)
    , xboxEnableKinectAutoTracking(false)
    , xboxEnableSpeech(false)
    , wiiHio2Usage(-1)
    , wiiLoadingScreenRectPlacement(0)
    , wiiLoadingScreenBackground(1.0f, 1.0f, 1.0f, 1.0f)
    , wiiLoadingScreenPeriod(1000)
    , wiiLoadingScreenRect(0.0f, 0.0f, 0.0f, 0.0f)
    , debugUnloadMode(0)
{
}

PlayerSettings::~PlayerSettings()
{
}

void PlayerSettings::InitializeClass()
{
    // The old name comes first, then the current one that Transfer uses, so data saved under the
    // old name still finds its field.
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Out-of-range values move to the nearest bound: a rendering path of 5 becomes 2 and -1
    // becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::GetAllowedAutorotation(int orientationIndex) const
{
    switch (orientationIndex)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        // The origin is the log line's own name, not this source file.
        LogMessageString("orientation out of range", 0, kProjectSettingsSourceFile, __LINE__, kErrorMode);
        return false;
    }
}

int PlayerSettings::GetDesiredColorSpace() const
{
    // The stored choice is left untouched, so a project set to 1 reports 0 only on a device
    // without this capability.
    return gGraphicsCaps.hasSRGBReadWrite ? m_ActiveColorSpace : 0;
}

PlayerSettings& GetPlayerSettings()
{
    // The slot is dereferenced without a null check, so the settings must already be loaded;
    // earlier callers need GetPlayerSettingsPtr.
    return *static_cast<PlayerSettings*>(GetManagerFromTable(kPlayerSettingsIndex));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerFromTable(kPlayerSettingsIndex));
}
