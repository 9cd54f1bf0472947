/*
 * Keeps the distortion level within 0 to 1 at the consistency check, restores 0.5 on a reset and
 * hands the level to the kit's distortion unit as parameter 0.
 */
#include "Runtime/Audio/AudioDistortionFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(AudioDistortionFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
    , m_DistortionLevel(0.5f)
{
    SetDSPType(SoundKit::kDSPTypeDistortion);
}

AudioDistortionFilter::~AudioDistortionFilter() {}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored level of 1.5 becomes 1.0 here, and -0.2 becomes 0.0.
    m_DistortionLevel = Clamp(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    SetParameter(0, m_DistortionLevel);
}
