#pragma once
// A behaviour that holds persistent pointers and a value, registered as
// "ReferenceHolder" at a class ID the engine leaves free. Its class callbacks
// are entered during static initialisation, so whichever start-up the test
// executable runs registers it with the engine's own classes. It records
// every post-load step it takes.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>
#include <utility>
#include <vector>

class ReferenceHolder : public Behaviour
{
public:
    typedef Behaviour Super;
    static constexpr int kClassID = 210;
    int GetClassID() const override { return kClassID; }

    ReferenceHolder(MemLabelId label, ObjectCreationMode mode);

    // "m_Targets", then "m_Value".
    DECLARE_OBJECT_SERIALIZE()

    void PostLoad(int mode) override;

    // Adds a holder to the game object the way the engine adds components.
    static ReferenceHolder& AddTo(Orrex::GameObject& gameObject);
    // (instance ID, mode) of every holder's post-load step, in order.
    static std::vector<std::pair<int, int>>& PostLoads();
    // The IDs the holder points at, in order.
    std::vector<int> TargetIDs() const;

    vector_labeled<PPtr<Object>> m_Targets;
    int32_t m_Value;

protected:
    ~ReferenceHolder() override {}
};

template<class TransferFunction>
void ReferenceHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Targets, "m_Targets");
    transfer.Transfer(m_Value, "m_Value");
}
