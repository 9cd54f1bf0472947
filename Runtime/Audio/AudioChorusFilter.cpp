/*
 * Keeps eight chorus settings and hands them to a sound kit effect of the chorus type. The
 * constructor and Reset supply the same defaults, CheckConsistency brings the values into range,
 * and Update sends the fields as they stand, so a value reaches the effect clamped only if the
 * check ran first.
 */
#include "Runtime/Audio/AudioChorusFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(AudioChorusFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
    , m_DryMix(0.5f)
    , m_WetMix1(0.5f)
    , m_WetMix2(0.5f)
    , m_WetMix3(0.5f)
    , m_Delay(40.0f)
    , m_Rate(0.8f)
    , m_Depth(0.03f)
    , m_FeedBack(0.0f)
{
    SetDSPType(SoundKit::kDSPTypeChorus);
}

AudioChorusFilter::~AudioChorusFilter() {}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = Clamp(m_DryMix, 0.0f, 1.0f);
    m_WetMix1 = Clamp(m_WetMix1, 0.0f, 1.0f);
    m_WetMix2 = Clamp(m_WetMix2, 0.0f, 1.0f);
    m_WetMix3 = Clamp(m_WetMix3, 0.0f, 1.0f);
    m_Delay = Clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = Clamp(m_Rate, 0.0f, 20.0f);
    m_Depth = Clamp(m_Depth, 0.0f, 1.0f);
    m_FeedBack = Clamp(m_FeedBack, 0.0f, 1.0f);
}

// These defaults repeat the constructor's list; a change to one has to be made in both.
void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = 0.5f;
    m_WetMix1 = 0.5f;
    m_WetMix2 = 0.5f;
    m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
    m_FeedBack = 0.0f;
}

// The index alone selects the kit parameter, so each number must stay paired with its field.
void AudioChorusFilter::Update()
{
    SetParameter(0, m_DryMix);
    SetParameter(1, m_WetMix1);
    SetParameter(2, m_WetMix2);
    SetParameter(3, m_WetMix3);
    SetParameter(4, m_Delay);
    SetParameter(5, m_Rate);
    SetParameter(6, m_Depth);
    SetParameter(7, m_FeedBack);
}
