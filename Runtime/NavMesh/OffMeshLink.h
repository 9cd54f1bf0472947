#pragma once
// OffMeshLink (class 191): the run-time handle of one baked off-mesh
// connection. On load it tells the connection which component owns it and
// applies its activated state and cost override; scripts switch it and ask
// whether an agent is crossing it.

#include "External/Detour/Include/NavMeshStatus.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

class Transform;

class OffMeshLink : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(OffMeshLink, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    static const NavPolygonRef kNotBaked = ~NavPolygonRef(0);

    OffMeshLink(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;

    bool GetActivated() const { return m_Activated; }
    // Stored even when the scene has no mesh; an unchanged value does nothing.
    void SetActivated(bool activated);
    float GetCostOverride() const { return m_CostOverride; }
    // Negative removes the override.
    void SetCostOverride(float cost);
    // Whether an agent is crossing it; false when the crowd has no such
    // connection.
    bool GetOccupied() const;

    NavPolygonRef GetConnectionRef() const { return m_DtPolyRef; }
    void SetConnectionRef(NavPolygonRef ref) { m_DtPolyRef = ref; }

protected:
    ~OffMeshLink() override;

private:
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    NavPolygonRef m_DtPolyRef;
    float m_CostOverride;
    bool m_BiDirectional;
    bool m_Activated;
};

// The link component with that instance ID; null for anything else.
OffMeshLink* FindOffMeshLink(int instanceID);

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    // Written by the bake; hidden.
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", 1);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
}
