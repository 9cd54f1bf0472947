#pragma once
// SpringJoint (class 145): a kit distance joint whose spring and damper pull
// the anchors back inside [m_MinDistance, m_MaxDistance]; it stores an
// anchor but no axis.

#include "Runtime/Dynamics/Joint.h"

class SpringJoint : public Joint
{
public:
    DECLARE_OBJECT_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    SpringJoint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void Create() override;

    float GetSpring() const { return m_Spring; }
    void SetSpring(float spring);
    float GetDamper() const { return m_Damper; }
    void SetDamper(float damper);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);

protected:
    ~SpringJoint() override;

private:
    // A live joint's description read back, changed by edit and loaded.
    template<class Edit>
    void Update(Edit edit);

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, false);
    transfer.Transfer(m_Spring, "m_Spring", 0x800);
    transfer.Transfer(m_Damper, "m_Damper", 0x800);
    transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
    TransferTail(transfer);
}
