#include "Support/ObjectTeardown.h"

#include "Runtime/BaseClasses/Object.h"

// Managers go last, as the engine's own clean-up has it: their destructors
// may walk the objects that registered with them.
void DestroyEveryObject()
{
    vector_labeled<int> ids;
    vector_labeled<int> managerIDs;
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
    for (Object* object : objects)
        (object->IsDerivedFrom(ClassID::GameManager) ? managerIDs : ids).push_back(object->GetInstanceID());
    ids.insert(ids.end(), managerIDs.begin(), managerIDs.end());
    for (int id : ids)
        if (Object* object = Object::FindByInstanceIDNoLock(id))
            Object::DestroyLocked(object);
}
