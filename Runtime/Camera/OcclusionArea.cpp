/*
 * Gives an occlusion area the same defaults at construction and on Reset, a unit box centred on
 * the origin with both volume flags on and resolution 0, and registers an old field name for
 * loading.
 */
#include "Runtime/Camera/OcclusionArea.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(OcclusionArea, &OcclusionArea::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)

OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Size(1.0f, 1.0f, 1.0f), m_Center(0.0f, 0.0f, 0.0f), m_IsViewVolume(true),
      m_IsTargetVolume(true), m_TargetResolution(0)
{
}

OcclusionArea::~OcclusionArea() = default;

void OcclusionArea::InitializeClass()
{
    // Old name first, then the name Transfer uses now.
    RegisterFieldNameConversion("OcclusionArea", "m_Resolution", "m_TargetResolution");
}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_IsViewVolume = true;
    m_IsTargetVolume = true;
    m_TargetResolution = 0;
}
