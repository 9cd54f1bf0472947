/*
 * Rebuilds an object's type tree by running its own transfer routine between BeginTransfer and
 * EndTransfer, which makes the class's fields children of the root node.
 */
#include "Runtime/Serialize/GenerateTypeTree.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializeTransfer/TypeTreeTransfer.h"

void GenerateTypeTree(Object& object, TypeTree& root, int options)
{
    root.Clear();
    const ClassTypeRecord* record = Object::GetClassTypeRecord(object.GetClassID());
    TypeTreeTransfer transfer(root, options, &object, record != nullptr ? record->size : 0);
    transfer.BeginTransfer("Base", object.GetClassName(), &object, 0);
    object.TransferTypeTree(transfer);
    transfer.EndTransfer();
}
