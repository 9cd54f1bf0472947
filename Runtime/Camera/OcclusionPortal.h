#pragma once
// OcclusionPortal (class 41): a door of the level's occlusion data. While
// the scene's occlusion set-up has found it, its open state drives the
// data's portal bit; an inactive portal never blocks visibility. Main thread
// only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

class OcclusionPortal : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(OcclusionPortal, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void PostLoad(int mode) override;
    void Deactivate(int mode) override;

    // m_Open on an active game object; true on an inactive one.
    bool IsOpen() const;
    bool GetOpen() const { return m_Open; }
    // Stored at once; reaches the scene once a set-up has found the portal.
    void SetOpen(bool open);

    // The portal's index in the loaded occlusion data, or -1.
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }

protected:
    ~OcclusionPortal() override;

private:
    bool m_Open;
    Vector3f m_Center;
    Vector3f m_Size;
    int m_PortalIndex;
};

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}
