#pragma once
// EditorExtension (class 18): base of GameObject, Component and NamedObject.
// Adds no fields; its one operation, the prefab query, answers false in the player.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class EditorExtension : public Object
{
public:
    DECLARE_OBJECT_CLASS(EditorExtension, Object)

    EditorExtension(MemLabelId label, ObjectCreationMode mode);

    virtual bool IsPrefab() const;

protected:
    ~EditorExtension() override;
};
