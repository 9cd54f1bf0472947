#pragma once
// Destroying what a test made, for its tear-down or a fuzz input's end.

#include "Runtime/BaseClasses/Object.h"

#include <vector>

// Every live object. IDs are taken first and each looked up again before it
// goes, since destroying one object (a game object) can destroy others with
// it.
void DestroyEveryObject();

// The objects of a list the test kept, in order; the list is emptied.
template<class T>
void DestroyEachLocked(std::vector<T*>& objects)
{
    for (T* object : objects)
        Object::DestroyLocked(object);
    objects.clear();
}
