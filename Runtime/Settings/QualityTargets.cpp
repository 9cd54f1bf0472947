/*
 * Holds the process-wide pointer to the installed targets, with a static recording object as its
 * fallback.
 */
#include "Runtime/Settings/QualityTargets.h"

namespace
{
RecordingQualityTargets g_RecordingTargets;
QualityTargets* g_Targets = &g_RecordingTargets;
} // namespace

QualityTargets& GetQualityTargets()
{
    return *g_Targets;
}

// The pointer is borrowed: replaced targets are not deleted.
void SetQualityTargets(QualityTargets* targets)
{
    g_Targets = targets != nullptr ? targets : &g_RecordingTargets;
}
