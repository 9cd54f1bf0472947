/*
 * Keeps the device's physical orientation and announces a change to a new value while
 * notifications are switched on.
 */
#include "Platform/uikit/UIDevice.h"

#include "Platform/uikit/NSNotificationCenter.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

UIDevice& UIDevice::CurrentDevice()
{
    static UIDevice device;
    return device;
}

void UIDevice::SetOrientation(int orientation)
{
    if (orientation < kUIDeviceOrientationUnknown || orientation > kUIDeviceOrientationFaceDown)
    {
        ErrorString(FormatString("Device orientation %d is not one of 0 to 6; ignored", orientation));
        return;
    }
    if (orientation == m_Orientation)
        return;
    // Stored before the post, so an observer that asks for the orientation gets the new one. With
    // notifications off it is stored silently.
    m_Orientation = orientation;
    if (m_Generating)
        NSNotificationCenter::DefaultCenter().PostNotification(UIDeviceOrientationDidChangeNotification, this);
}
