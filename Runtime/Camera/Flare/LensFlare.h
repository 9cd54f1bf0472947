#pragma once
// LensFlare (class 123): puts a Flare at its game object's position, or in
// its forward direction when directional, through the FlareManager while
// enabled on an active game object. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Core/Utilities/BitField.h"

#include <cstdint>

class Flare;

class LensFlare : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    LensFlare(MemLabelId label, ObjectCreationMode mode);

    // Registers for transform changes.
    static void InitializeClass();

    void Reset() override;
    void PostLoad(int mode) override;

    // Each setter re-sends the record when registered.
    void SetFlare(Flare* flare);
    void SetColor(const ColorRGBAf& color);
    void SetBrightness(float brightness);
    void SetDirectional(bool directional);
    void SetIgnoreLayers(uint32_t mask);

    Flare* GetFlare() const;
    const ColorRGBAf& GetColor() const { return m_Color; }
    float GetBrightness() const { return m_Brightness; }
    bool GetDirectional() const { return m_Directional; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    // The FlareManager record; -1 while not registered.
    int GetHandle() const { return m_Handle; }

protected:
    ~LensFlare() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void TransformChangedCallback(Object* receiver, int, const struct MessagePayload&);
    void SendToManager();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    BitField m_IgnoreLayers;
    bool m_Directional;
    int m_Handle;
};

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
    transfer.Align();
}
