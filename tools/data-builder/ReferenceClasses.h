#pragma once
// The classes references point at, as the builder checks them: a described
// object must fit its field (a Camera is no Transform), the built-in
// resources are known by local ID and by name, and a game object's
// component list names each component's class by ID or by name. Needs a
// finalised class registry.

#include "PackedValue.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// True when an object of className may stand in a field that holds
// expectedClass: the same class or one derived from it. A field type that is
// no registered class (a script's own type, "$Name") takes any object. The
// reason reads on from the object's name: " is a Camera, where a Transform
// is expected".
bool ClassFitsField(const std::string& className, const std::string& expectedClass, std::string* reason);

// True for the built-in resources file as scenes name it,
// "library/orrex default resources" in any case.
bool IsBuiltinResourcesFile(const std::string& file);
// The built-in resource of that name whose class fits expectedClass; false,
// with the reason (and the nearest names when none is called so), else.
bool FindBuiltinResource(const std::string& name, const std::string& expectedClass, int* localID, std::string* reason);
// False, with the reason, when the built-in table has localID as a class
// that does not fit expectedClass; IDs the table does not list are taken on
// trust, as the file may hold more.
bool CheckBuiltinResource(int localID, const std::string& expectedClass, std::string* reason);

// True for a class a description may name: registered, neither abstract nor
// a placeholder of the class table.
bool IsDescribableClass(int classID);

// "; the nearest class names are "Camera"" for a class name no class has,
// among the classes a description may name (components only, when
// componentsOnly); empty when none is near.
std::string NearestClassNames(const std::string& name, bool componentsOnly);

// The described class of the object a reference names, or null when the
// reference leaves the description or names nothing.
typedef std::function<const std::string*(PackedValue reference)> DescribedClassLookup;

// Checks a GameObject's m_Component list, whose entries' "first" give each
// component's class by ID or by name: a class that is not registered, is no
// component or differs from the class of the described object "second"
// names is refused, with the entry's field and the reason. named gets the
// entries given by class name, with their class IDs, in order.
bool CheckComponentList(PackedValue fields, const DescribedClassLookup& describedClass,
                        std::vector<std::pair<size_t, int>>* named, std::string* reason);
