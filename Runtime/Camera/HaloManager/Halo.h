#pragma once
// Halo (class 122): a glow around its game object's position, kept in the
// scene's HaloManager while enabled on an active game object. Main thread
// only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"

class Halo : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    Halo(MemLabelId label, ObjectCreationMode mode);

    // Registers for transform changes.
    static void InitializeClass();

    void Reset() override;
    void PostLoad(int mode) override;

    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    // The HaloManager record; 0 while not registered.
    int GetHandle() const { return m_Handle; }

protected:
    ~Halo() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void TransformChangedCallback(Object* receiver, int, const struct MessagePayload&);
    void SendToManager();

    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle;
};

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}
