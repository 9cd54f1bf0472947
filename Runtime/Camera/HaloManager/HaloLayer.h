#pragma once
// HaloLayer (class 125): a component without fields or behaviour; halos
// are drawn for every camera whether it has one or not.

#include "Runtime/GameCode/Behaviour.h"

class HaloLayer : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(HaloLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    HaloLayer(MemLabelId label, ObjectCreationMode mode);

protected:
    ~HaloLayer() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template<class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
