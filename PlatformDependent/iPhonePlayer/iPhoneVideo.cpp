#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"

#include "Platform/audiotoolbox/AudioServices.h"

void Vibrate()
{
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}
