#pragma once
// FlareLayer (class 124): marks a camera that draws lens flares. While
// enabled the camera has its own fades in the FlareManager, and the camera
// draws the flares after its transparent objects. Main thread only.

#include "Runtime/GameCode/Behaviour.h"

class FlareLayer : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    FlareLayer(MemLabelId label, ObjectCreationMode mode);

protected:
    ~FlareLayer() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The camera whose fades were made, 0 for none.
    int m_CameraInstanceID;
};

template<class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
