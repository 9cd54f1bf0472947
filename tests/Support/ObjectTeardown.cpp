#include "Support/ObjectTeardown.h"

#include "Runtime/BaseClasses/Object.h"

void DestroyEveryObject()
{
    vector_labeled<int> ids;
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
    for (Object* object : objects)
        ids.push_back(object->GetInstanceID());
    for (int id : ids)
        if (Object* object = Object::FindByInstanceIDNoLock(id))
            Object::DestroyLocked(object);
}
