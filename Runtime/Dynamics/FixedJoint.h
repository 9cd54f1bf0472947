#pragma once
// FixedJoint (class 138): a kit D6 joint with all six motions locked; it
// stores no anchor or axis of its own.

#include "Runtime/Dynamics/Joint.h"

class FixedJoint : public Joint
{
public:
    DECLARE_OBJECT_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    FixedJoint(MemLabelId label, ObjectCreationMode mode);

    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void Create() override;

protected:
    ~FixedJoint() override;
};

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, false, false);
    TransferTail(transfer);
}
