#pragma once
// SubstanceArchive (class 184): the package bytes of procedural materials.
// This player has no generator: the bytes are kept from load to destruction
// so that the data loads and saves unchanged; nothing reads them.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class SubstanceArchive : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);

    const dynamic_array<uint8_t>& GetPackageData() const { return m_PackageData; }

protected:
    ~SubstanceArchive() override;

private:
    dynamic_array<uint8_t> m_PackageData;
};

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A byte array aligns to 4 after its bytes.
    transfer.Transfer(m_PackageData, "m_PackageData");
}
