#pragma once
// OcclusionArea (class 192): a box marking where the level's occlusion data
// is computed for. The player only carries it. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class OcclusionArea : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(OcclusionArea, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    OcclusionArea(MemLabelId label, ObjectCreationMode mode);

    // Files of version 1 name the resolution "m_Resolution".
    static void InitializeClass();

    void Reset() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }

protected:
    ~OcclusionArea() override;

private:
    Vector3f m_Size;
    Vector3f m_Center; // local space
    bool m_IsViewVolume;
    bool m_IsTargetVolume;
    int32_t m_TargetResolution;
};

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Transfer(m_IsTargetVolume, "m_IsTargetVolume");
    transfer.Align();
    transfer.Transfer(m_TargetResolution, "m_TargetResolution");
}
