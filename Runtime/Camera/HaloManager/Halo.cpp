/*
 * Mirrors a halo's colour, size, position and layer into a HaloManager record. AddToManager
 * obtains the handle and RemoveFromManager gives it back; setters, loading and transform messages
 * go through SendToManager in between. The manager is looked up at each use and may be missing, in
 * which case nothing is sent.
 */
#include "Runtime/Camera/HaloManager/Halo.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/HaloManager/HaloManager.h"
#include "Runtime/Camera/LayerBit.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(Halo, &Halo::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Halo)

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Color(128, 128, 128, 255), m_Size(5.0f), m_Handle(0)
{
}

Halo::~Halo()
{
    // A handle left here means the halo is still registered, and the record would outlive its
    // component.
    if (m_Handle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_Handle);
}

void Halo::InitializeClass()
{
    RegisterMessageCallback(ClassID::Halo, kOnTransformChanged, &Halo::TransformChangedCallback, kMessageParameterInt);
}

void Halo::TransformChangedCallback(Object* receiver, int, const MessagePayload&)
{
    static_cast<Halo*>(receiver)->SendToManager();
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Loaded values bypass the setters, so the record is refreshed here.
    if ((mode & 1) == 0)
        SendToManager();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    // Without a manager the handle is 0, the unregistered state, and the send below returns at
    // once.
    m_Handle = manager != nullptr ? manager->AddHalo() : 0;
    SendToManager();
}

void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->DeleteHalo(m_Handle);
    // DeleteHalo may free this number for a later halo, so it must not be used again.
    m_Handle = 0;
}

void Halo::SendToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (m_Handle == 0 || manager == nullptr)
        return;
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    manager->UpdateHalo(m_Handle, transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f), m_Color,
                        m_Size, LayerBit(gameObject != nullptr ? gameObject->GetLayer() : 0));
}

void Halo::SetColor(ColorRGBA32 color)
{
    m_Color = color;
    SendToManager();
}

void Halo::SetSize(float size)
{
    m_Size = size;
    SendToManager();
}
