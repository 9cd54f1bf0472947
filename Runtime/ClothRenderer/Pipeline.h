#pragma once
// Pipeline (class 17): a component without data or behaviour of its own,
// kept so that files holding it load. Serializes only its component base.

#include "Runtime/BaseClasses/Component.h"

class Pipeline : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(Pipeline, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    Pipeline(MemLabelId label, ObjectCreationMode mode);

protected:
    ~Pipeline() override;
};

template<class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
