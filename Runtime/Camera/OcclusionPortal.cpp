/*
 * Keeps the scene's portal bit in step with the component on load, on SetOpen and on deactivation;
 * with index -1 or no scene nothing is sent.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(OcclusionPortal)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Open(true), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f), m_PortalIndex(-1)
{
}

OcclusionPortal::~OcclusionPortal() = default;

void OcclusionPortal::Reset()
{
    // m_PortalIndex is left alone, since it belongs to the loaded occlusion data.
    Super::Reset();
    m_Open = true;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

bool OcclusionPortal::IsOpen() const
{
    return IsGameObjectActive() ? m_Open : true;
}

void OcclusionPortal::SetOpen(bool open)
{
    // Stored first, so the IsOpen call below already sees the new value.
    m_Open = open;
    Orrex::Scene* scene = Orrex::GetScenePtr();
    if (m_PortalIndex != -1 && scene != nullptr)
        scene->SetPortalOpen(m_PortalIndex, IsOpen());
}

void OcclusionPortal::PostLoad(int mode)
{
    Super::PostLoad(mode);
    Orrex::Scene* scene = Orrex::GetScenePtr();
    if (m_PortalIndex != -1 && scene != nullptr)
        scene->SetPortalOpen(m_PortalIndex, IsOpen());
}

void OcclusionPortal::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Orrex::Scene* scene = Orrex::GetScenePtr();
    // Sends true, not m_Open, so a closed portal stops blocking but keeps its setting.
    if (m_PortalIndex != -1 && scene != nullptr)
        scene->SetPortalOpen(m_PortalIndex, true);
}
