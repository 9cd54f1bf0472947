#pragma once
// AudioReverbZone (class 167): a region of the scene with its own reverb,
// one kit 3-D reverb at the game object's position heard in full inside the
// minimum distance and not at all beyond the maximum. Its character is a row
// of the preset table (0..26) or the zone's own values (27 and above, or
// negative). Main thread only.

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Position and distances to the kit reverb, every frame (the manager).
    void Update() override;

    // Creates the kit reverb when missing, activates it, applies the properties.
    void Init();
    // Releases the kit reverb (the sound system closes).
    void Cleanup();
    void ApplyReverbProperties();
    // The preset's row, or the zone's own values over row 0.
    SoundKit::ReverbProperties GetReverbProperties(int preset) const;
    // Copies the current preset into the fields; sends nothing.
    void ApplyPreset();
    void VerifyValues();

    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    // Stores a changed preset and copies it into the fields; the kit hears
    // of it at the next ApplyReverbProperties.
    void SetReverbPreset(int preset);
    int GetReverbPreset() const { return m_ReverbPreset; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }

    // The script properties: each setter stores the value, verifies and applies.
    int GetRoom() const { return m_Room; }
    void SetRoom(int value) { StoreAndApply(m_Room, value); }
    int GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(int value) { StoreAndApply(m_RoomHF, value); }
    int GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(int value) { StoreAndApply(m_RoomLF, value); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float value) { StoreAndApply(m_DecayTime, value); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float value) { StoreAndApply(m_DecayHFRatio, value); }
    int GetReflections() const { return m_Reflections; }
    void SetReflections(int value) { StoreAndApply(m_Reflections, value); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float value) { StoreAndApply(m_ReflectionsDelay, value); }
    int GetReverb() const { return m_Reverb; }
    void SetReverb(int value) { StoreAndApply(m_Reverb, value); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float value) { StoreAndApply(m_ReverbDelay, value); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float value) { StoreAndApply(m_HFReference, value); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float value) { StoreAndApply(m_LFReference, value); }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    void SetRoomRolloffFactor(float value) { StoreAndApply(m_RoomRolloffFactor, value); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float value) { StoreAndApply(m_Diffusion, value); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float value) { StoreAndApply(m_Density, value); }

    SoundKit::Reverb3D* GetKitReverb() const { return m_Reverb3D; }
    ListNode<AudioReverbZone>& GetZoneNode() { return m_Node; }

protected:
    ~AudioReverbZone() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    template<class T>
    void StoreAndApply(T& field, T value)
    {
        field = value;
        VerifyValues();
        ApplyReverbProperties();
    }
    void PushAttributes();

    float m_MinDistance;
    float m_MaxDistance;
    int m_ReverbPreset;
    int m_Room;
    int m_RoomHF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb;
    float m_ReverbDelay;
    float m_HFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;
    float m_LFReference;
    int m_RoomLF;

    SoundKit::Reverb3D* m_Reverb3D;
    ListNode<AudioReverbZone> m_Node;
};

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
