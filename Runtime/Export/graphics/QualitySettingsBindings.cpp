// The bindings of OrrexEngine.QualitySettings that do more than forward (the
// forwards are rows of InternalCalls.tsv): the level names, stepping the
// level, and the clamped count of queued frames. Without quality settings or
// a device they answer an empty list and do nothing.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <algorithm>

namespace
{
void StepLevel(int step, bool applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(settings->GetCurrentIndex() + step, applyExpensiveChanges);
}
} // namespace

MonoArray* OrrexEngine_QualitySettings_get_names()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return NewManagedStringArray(settings != nullptr ? settings->GetQualityNames() : vector_labeled<std::string>());
}

void OrrexEngine_QualitySettings_IncreaseLevel(MonoBoolean applyExpensiveChanges)
{
    StepLevel(1, applyExpensiveChanges != 0);
}

void OrrexEngine_QualitySettings_DecreaseLevel(MonoBoolean applyExpensiveChanges)
{
    StepLevel(-1, applyExpensiveChanges != 0);
}

// Any negative count is the device's default, -1.
void OrrexEngine_QualitySettings_set_maxQueuedFrames(int value)
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetMaxBufferedFrames(std::clamp(value, -1, 10));
}
