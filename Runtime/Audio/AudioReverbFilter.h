/*
 * Declares a filter whose state is a set of floats plus a preset number, with the same fields
 * serving the setters, the serializer and the kit. A setter changes one field and then refreshes
 * the whole parameter set, so a preset in force takes part in every such change. Loading fills the
 * fields through Transfer, which neither clamps nor applies the preset; those steps belong to
 * CheckConsistency and Update.
 */
#pragma once
// AudioReverbFilter (class 164): an SFX reverb (levels in millibels, times
// in seconds, references in Hz, diffusion and density in percent). A preset
// 0..26 overwrites twelve of the fields at every Update; 27 and above (and
// negative numbers) leave the fields as the user set them. Setters store the
// value unclamped and push every parameter; the clamps apply at the
// consistency check.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

class AudioReverbFilter : public AudioFilter
{
public:
    DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()

    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Applies the preset, then pushes parameters 0..13.
    void Update() override;

    // Copies the preset's row into the fields it names, for 0..26.
    void ApplyPreset();
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset);

    // The getters return the stored field, not the kit's value: it may be out of range until the
    // consistency check, and holds the preset's number once a preset has been applied.
    float GetDryLevel() const { return m_DryLevel; }
    void SetDryLevel(float value) { StoreAndUpdate(m_DryLevel, value); }
    float GetRoom() const { return m_Room; }
    // With a preset of 0..26 in force the push copies the preset's row again, so a room level set
    // here is replaced at once. Dry level, room rolloff and reflections delay are not in the
    // copied set and keep what was set.
    void SetRoom(float value) { StoreAndUpdate(m_Room, value); }
    float GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(float value) { StoreAndUpdate(m_RoomHF, value); }
    float GetRoomRolloff() const { return m_RoomRolloff; }
    void SetRoomRolloff(float value) { StoreAndUpdate(m_RoomRolloff, value); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float value) { StoreAndUpdate(m_DecayTime, value); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float value) { StoreAndUpdate(m_DecayHFRatio, value); }
    float GetReflectionsLevel() const { return m_ReflectionsLevel; }
    void SetReflectionsLevel(float value) { StoreAndUpdate(m_ReflectionsLevel, value); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float value) { StoreAndUpdate(m_ReflectionsDelay, value); }
    float GetReverbLevel() const { return m_ReverbLevel; }
    void SetReverbLevel(float value) { StoreAndUpdate(m_ReverbLevel, value); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float value) { StoreAndUpdate(m_ReverbDelay, value); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float value) { StoreAndUpdate(m_Diffusion, value); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float value) { StoreAndUpdate(m_Density, value); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float value) { StoreAndUpdate(m_HFReference, value); }
    float GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(float value) { StoreAndUpdate(m_RoomLF, value); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float value) { StoreAndUpdate(m_LFReference, value); }

protected:
    // Protected, so outside code can neither delete a filter directly nor create one on the stack.
    ~AudioReverbFilter() override;

private:
    // A new setting needs a default in Reset and a line in Transfer, and, where they apply, a
    // range in CheckConsistency, a parameter in Update and a copy in ApplyPreset.
    float m_DryLevel;
    float m_Room;
    float m_RoomHF;
    float m_RoomRolloff;
    float m_DecayTime;
    float m_DecayHFRatio;
    float m_ReflectionsLevel;
    float m_ReverbLevel;
    float m_ReverbDelay;
    float m_Diffusion;
    float m_Density;
    float m_HFReference;
    float m_RoomLF;
    float m_LFReference;
    float m_ReflectionsDelay;
    // Stored as given, with no range check; a number without a preset row simply copies nothing.
    int m_ReverbPreset;
};

// Both the preset number and the fields are transferred, so settings made without a preset
// survive, while a preset in force overwrites its loaded fields at the next Update.
template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
