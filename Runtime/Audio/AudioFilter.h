#pragma once
// AudioFilter (class 181, abstract): the base of the built-in filter
// components. Each wraps one kit DSP unit of its type and keeps the unit's
// parameters in serialized fields; the audio source or listener on the same
// game object chains the unit, the filter never does. Enabled, the unit runs;
// disabled or inactive, it stays chained but bypassed. Main thread only.

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/GameCode/Behaviour.h"

class AudioFilter : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(AudioFilter, Behaviour)

    AudioFilter(MemLabelId label, ObjectCreationMode mode);

    // Behaviour::PostLoad, then Update.
    void PostLoad(int mode) override;

    // The unit, created first with the fields pushed when there is none
    // (null when the kit refuses).
    SoundKit::DSP* GetOrCreateDSP();
    // Creates the unit when missing, bypassed when the filter is disabled;
    // it keeps the kit's default parameters until the next Update.
    void Init();
    // Releases the unit (the sound system closes, or the filter dies).
    void Cleanup();
    SoundKit::DSP* GetDSP() const { return m_DSP; }

    // Update (the Behaviour hook) pushes the fields to the unit; the manager
    // never calls it for filters.

protected:
    ~AudioFilter() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetDSPType(int type) { m_DSPType = type; }
    // Without a unit nothing is set; results are ignored.
    void SetParameter(int index, float value);
    template<class T>
    void StoreAndUpdate(T& field, T value)
    {
        field = value;
        Update();
    }

private:
    int m_DSPType;
    SoundKit::DSP* m_DSP;
};
