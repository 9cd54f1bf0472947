#pragma once
// PreloadData (class 150): the assets a level needs before its own objects,
// in load order. A level's shared-assets file stores it at local file ID 1.
// Its references never keep an asset alive by themselves: the unused-asset
// marking does not follow them.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    PreloadData(MemLabelId label, ObjectCreationMode mode);

    bool SkipsReferenceMarking() const override { return true; }

    typedef vector_labeled<PPtr<Object>, kMemSerialization> Assets;
    Assets& GetAssets() { return m_Assets; }
    const Assets& GetAssets() const { return m_Assets; }

protected:
    ~PreloadData() override;

private:
    Assets m_Assets;
};

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}
