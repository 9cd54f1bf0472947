#pragma once
// How game objects, components and transforms serialize their links to each
// other: as persistent pointers in the stream, held in memory as tagged
// references that resolve on first use.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TaggedObjectPtr.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"

#include <cstdint>

// Clone copies (option kCloningCopy) leave all of these links out.

// Meta flags of the links that reference collection follows (0x40 strong
// reference, 0x1 on the pointer's children).
constexpr uint32_t kStrongObjectLinkMetaFlags = 0x10041;
constexpr uint32_t kFatherLinkMetaFlags = 0x10001;

// After a field transfer of the pointer: a read or remap that changed the ID
// stores it unresolved; a write leaves the resolved reference alone.
template<class T>
void StoreTransferredLink(TaggedObjectPtr<T>& link, const PPtr<T>& transferred)
{
    if (transferred.GetInstanceID() == link.GetInstanceID())
        return;
    if (transferred.GetInstanceID() == 0)
        link.SetObject(nullptr);
    else
        link.SetInstanceID(transferred.GetInstanceID());
}
