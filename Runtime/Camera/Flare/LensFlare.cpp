/*
 * Copies this component's settings and its transform into a FlareManager record. AddToManager
 * obtains the handle and RemoveFromManager gives it back; between the two, setters, loading and
 * transform messages go through SendToManager, which rewrites the whole record. With a handle of
 * -1 it returns at once, so settings may be changed before registration.
 */
#include "Runtime/Camera/Flare/LensFlare.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Flare/Flare.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/Camera/LayerBit.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(LensFlare, &LensFlare::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

uint32_t LayerBit(uint32_t layer);

// Reset repeats these defaults; keep the two in step. An ignore mask of 6 has bits 1 and 2 set.
LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Color(1.0f, 1.0f, 1.0f, 0.0f), m_Brightness(1.0f), m_IgnoreLayers(6),
      m_Directional(false), m_Handle(-1)
{
}

LensFlare::~LensFlare()
{
    if (m_Handle != -1)
        GetFlareManager().DeleteFlare(m_Handle);
}

void LensFlare::InitializeClass()
{
    RegisterMessageCallback(ClassID::LensFlare, kOnTransformChanged, &LensFlare::TransformChangedCallback,
                            kMessageParameterInt);
}

void LensFlare::TransformChangedCallback(Object* receiver, int, const MessagePayload&)
{
    static_cast<LensFlare*>(receiver)->SendToManager();
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_IgnoreLayers = BitField(6);
    m_Directional = false;
}

void LensFlare::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Loading fills the fields without the setters, so the record has to be refreshed here.
    if ((mode & 1) == 0)
        SendToManager();
}

void LensFlare::AddToManager()
{
    // The handle must be stored before the send, which does nothing at -1.
    m_Handle = GetFlareManager().AddFlare();
    SendToManager();
}

void LensFlare::RemoveFromManager()
{
    GetFlareManager().DeleteFlare(m_Handle);
    // Keeps later setters from writing to a slot that another flare may have taken over.
    m_Handle = -1;
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare.Dereference();
}

void LensFlare::SendToManager()
{
    if (m_Handle == -1)
        return;
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    // Stays zero without a transform; for a directional flare that means TargetVisibility gives 0.
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    GetFlareManager().UpdateFlare(m_Handle, GetFlare(), position, m_Directional, m_Brightness, m_Color,
                                  LayerBit(layer), m_IgnoreLayers.m_Bits);
}

void LensFlare::SetFlare(Flare* flare)
{
    // Stored first, since the send reads it back.
    m_Flare = flare;
    SendToManager();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SendToManager();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    SendToManager();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    SendToManager();
}

void LensFlare::SetIgnoreLayers(uint32_t mask)
{
    m_IgnoreLayers.m_Bits = mask;
    SendToManager();
}
