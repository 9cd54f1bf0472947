#pragma once
// NamedObject (class 130, abstract): base of every asset. Adds the name,
// serialized as "m_Name".

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EditorExtension.h"

class NamedObject : public EditorExtension
{
public:
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)

    NamedObject(MemLabelId label, ObjectCreationMode mode);

    const char* GetName() const override;
    // Leaves the string untouched when the name does not change.
    void SetName(const char* name) override;

    DECLARE_OBJECT_SERIALIZE()

protected:
    ~NamedObject() override;

private:
    string_labeled<kMemSTL> m_Name;
};

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Meta flag 1 on the name node; the string transfer aligns after it.
    transfer.Transfer(m_Name, "m_Name", 1);
}
