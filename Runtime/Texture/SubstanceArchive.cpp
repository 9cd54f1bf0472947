/*
 * Registers the class with its serialization and constructs the byte array under the texture
 * memory label, empty until a transfer fills it.
 */
#include "Runtime/Texture/SubstanceArchive.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(SubstanceArchive)
IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_PackageData(kMemTexture)
{
}

SubstanceArchive::~SubstanceArchive()
{
}
