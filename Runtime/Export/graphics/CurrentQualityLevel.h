#pragma once
// The quality level the per-level settings of scripts read: the current one
// of the quality settings, or null when there are no quality settings or no
// levels, so that reads answer 0 instead of indexing an empty list.

#include "Runtime/Settings/QualitySettings.h"

inline const QualitySetting* GetCurrentQualityLevelPtr()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetLevels().empty())
        return nullptr;
    return &settings->GetCurrent();
}
