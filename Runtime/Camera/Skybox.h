#pragma once
// Skybox (class 45): a camera's own skybox material, used instead of the
// render settings' one while the component is enabled; and the drawing of
// a skybox material as an infinitely distant cube around a camera. Main
// thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;
namespace Orrex
{
class Material;
}

class Skybox : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(Skybox, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    Skybox(MemLabelId label, ObjectCreationMode mode);

    Orrex::Material* GetMaterial() const;
    void SetMaterial(Orrex::Material* material);

protected:
    ~Skybox() override;
    // A skybox belongs to no update list.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Orrex::Material> m_CustomSkybox;
};

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", 2048);
}

// Draws the material's sky around the camera into the current target: six
// passes draw a face each, otherwise every pass draws the cube sampled by
// direction. A null material draws nothing.
void RenderSkybox(Orrex::Material* material, const Camera& camera);
// The camera's enabled Skybox component's material, else the render
// settings' skybox; null when neither has one.
Orrex::Material* GetCameraSkyboxMaterial(const Camera& camera);
