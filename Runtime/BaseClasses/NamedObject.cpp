/*
 * Stores the name that NamedObject adds to its base and hands it out as a C string, which stays
 * valid until the name changes.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <cstring>

IMPLEMENT_CLASS(NamedObject)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
}

NamedObject::~NamedObject()
{
}

const char* NamedObject::GetName() const
{
    return m_Name.c_str();
}

void NamedObject::SetName(const char* name)
{
    // Null becomes the empty name, because strcmp and strlen below need a real string.
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name.assign(name, std::strlen(name));
}
