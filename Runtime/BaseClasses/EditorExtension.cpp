/*
 * Registers the EditorExtension class and gives it a pass-through constructor and a prefab query
 * that answers false by default.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

IMPLEMENT_CLASS(EditorExtension)

EditorExtension::EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode)
{
}

EditorExtension::~EditorExtension()
{
}

bool EditorExtension::IsPrefab() const
{
    return false;
}
