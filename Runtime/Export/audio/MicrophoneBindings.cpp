// The bindings of OrrexEngine.Microphone over the audio manager's recording
// services: devices by name (a name no device has is the first device), and
// nothing raises.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/ManagedStrings.h"

// Without an audio manager the list stays empty and is still handed to the conversion, so this
// function itself has no null result.
MonoArray* OrrexEngine_Microphone_get_devices()
{
    vector_labeled<std::string> names;
    if (AudioManager* manager = GetAudioManagerPtr())
        for (const std::string& name : manager->GetRecordDevices())
            names.push_back(name);
    return NewManagedStringArray(names);
}

MonoObject* OrrexEngine_Microphone_Start(MonoString* deviceName, MonoBoolean loop, int lengthSec, int frequency)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The name is turned into a device index afresh on each call and no index is kept here. Start,
    // End, IsRecording and GetPosition therefore meet on one recording only while their names
    // resolve to the same device.
    const int device = manager->FindRecordingDeviceByName(StringArgument(deviceName));
    return ObjectResult(manager->StartRecord(device, loop != 0, lengthSec, frequency));
}

void OrrexEngine_Microphone_End(MonoString* deviceName)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecord(manager->FindRecordingDeviceByName(StringArgument(deviceName)));
}

MonoBoolean OrrexEngine_Microphone_IsRecording(MonoString* deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    // The null test comes first so that the short circuit skips the lookup, and the answer is
    // false when there is no manager.
    return manager != nullptr && manager->IsRecording(manager->FindRecordingDeviceByName(StringArgument(deviceName)));
}

int OrrexEngine_Microphone_GetPosition(MonoString* deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    // 0 is also the answer without an audio manager, so the position alone does not show that a
    // recording runs.
    if (manager == nullptr)
        return 0;
    return int(manager->GetRecordPosition(manager->FindRecordingDeviceByName(StringArgument(deviceName))));
}

void OrrexEngine_Microphone_GetDeviceCaps(MonoString* deviceName, int* minFreq, int* maxFreq)
{
    // Without a manager neither output is written, so the caller's own initial values remain.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetRecordDeviceCaps(manager->FindRecordingDeviceByName(StringArgument(deviceName)), minFreq, maxFreq);
}
