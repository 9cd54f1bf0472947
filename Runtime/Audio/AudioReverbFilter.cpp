/*
 * Keeps the reverb's settings as plain fields and hands them to the kit's SFX reverb as numbered
 * parameters. Update is the one place here that pushes them: it first lets the chosen preset
 * overwrite its fields, then sends the result. Reset gives the fields their defaults, and
 * CheckConsistency brings them into range without sending anything itself.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(AudioReverbFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    SetDSPType(SoundKit::kDSPTypeSFXReverb);
    // The fields have no initialisers, so this gives them their first values. Called from a
    // constructor, it runs this class's Reset even when a derived class overrides it.
    Reset();
}

AudioReverbFilter::~AudioReverbFilter() {}

// A decay time set to 50 stays 50 until this runs and then becomes 20.
void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = Clamp(m_DryLevel, -10000.0f, 0.0f);
    m_Room = Clamp(m_Room, -10000.0f, 0.0f);
    m_RoomHF = Clamp(m_RoomHF, -10000.0f, 0.0f);
    m_RoomRolloff = Clamp(m_RoomRolloff, -10000.0f, 0.0f);
    m_DecayTime = Clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = Clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = Clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = Clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = Clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = Clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = Clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = Clamp(m_HFReference, 20.0f, 20000.0f);
    m_RoomLF = Clamp(m_RoomLF, -10000.0f, 0.0f);
    m_LFReference = Clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbPreset = 27;
}

void AudioReverbFilter::ApplyPreset()
{
    const SoundKit::ReverbProperties* row = GetAudioReverbPreset(m_ReverbPreset);
    // Going from preset 5 to 27 ends here, so the fields keep row 5's values as the starting point
    // for further changes.
    if (row == nullptr)
        return;
    m_Room = float(row->room);
    m_RoomHF = float(row->roomHF);
    m_RoomLF = float(row->roomLF);
    m_DecayTime = row->decayTime;
    m_DecayHFRatio = row->decayHFRatio;
    m_ReflectionsLevel = float(row->reflections);
    m_ReverbLevel = float(row->reverb);
    m_ReverbDelay = row->reverbDelay;
    m_HFReference = row->hfReference;
    m_LFReference = row->lfReference;
    m_Diffusion = row->diffusion;
    m_Density = row->density;
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    ApplyPreset();
    Update();
}

void AudioReverbFilter::Update()
{
    ApplyPreset();
    // The index selects the kit's parameter and does not follow the order of the fields:
    // reflections delay is the last float member but goes out as 6.
    SetParameter(0, m_DryLevel);
    SetParameter(1, m_Room);
    SetParameter(2, m_RoomHF);
    SetParameter(3, m_DecayTime);
    SetParameter(4, m_DecayHFRatio);
    SetParameter(5, m_ReflectionsLevel);
    SetParameter(6, m_ReflectionsDelay);
    SetParameter(7, m_ReverbLevel);
    SetParameter(8, m_ReverbDelay);
    SetParameter(9, m_Diffusion);
    SetParameter(10, m_Density);
    SetParameter(11, m_HFReference);
    SetParameter(12, m_RoomLF);
    SetParameter(13, m_LFReference);
}
