#pragma once
// What every engine class writes in its declaration.
//
//   class TextAsset : public NamedObject
//   {
//   public:
//       DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
//       DECLARE_OBJECT_SERIALIZE()
//       TextAsset(MemLabelId label, ObjectCreationMode mode);
//       ...
//   protected:
//       ~TextAsset() override;
//   };
//
// DECLARE_OBJECT_CLASS gives the class its ID from ClassTable.def, its Super
// typedef and its GetClassID. It adds no access specifier: place it under
// public. The registration half is IMPLEMENT_CLASS (ClassRegistration.h).
//
// Serialization: a class lists its fields once, in
//
//   template<class TransferFunction> void Transfer(TransferFunction& transfer)
//   {
//       Super::Transfer(transfer);
//       transfer.Transfer(m_Field, "m_Field", metaFlags);
//   }
//
// and the same routine serves all four transfer kinds. DECLARE_OBJECT_SERIALIZE
// declares that routine and the four entry points of Object that run it;
// IMPLEMENT_OBJECT_SERIALIZE(Class) defines the entry points, in a source file
// that includes Runtime/SerializeTransfer/TransferKinds.h. A class without
// fields of its own needs neither: the entry points it inherits already run
// its base's field list.

#include "Runtime/BaseClasses/ClassIDs.h"

#define DECLARE_OBJECT_CLASS(Name, BaseClass)              \
    typedef BaseClass Super;                               \
    static constexpr int kClassID = ClassID::Name;         \
    int GetClassID() const override { return kClassID; }

#define DECLARE_OBJECT_SERIALIZE()                                       \
    template<class TransferFunction>                                     \
    void Transfer(TransferFunction& transfer);                           \
    void TransferWrite(BinaryWriteTransfer& transfer) override;          \
    void TransferRead(BinaryReadTransfer& transfer) override;            \
    void TransferRemap(PPtrRemapTransfer& transfer) override;            \
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                  \
    void Class::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }       \
    void Class::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }         \
    void Class::TransferRemap(PPtrRemapTransfer& transfer) { Transfer(transfer); }         \
    void Class::TransferTypeTree(TypeTreeTransfer& transfer) { Transfer(transfer); }
