#pragma once
// The two process-wide rename tables for old serialized names: type names
// (old -> new, duplicates allowed) and field names per class ((class, new
// field name) -> old names). Filled during start-up on the main thread and
// kept until exit. No reading path consults them: the binary reader reads
// fields by position.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <map>
#include <set>
#include <string>
#include <utility>

typedef std::multimap<std::string, std::string, std::less<std::string>,
                      STLAllocator<std::pair<const std::string, std::string>, kMemSerialization>>
    TypeNameConversions;
typedef std::pair<std::string, std::string> ClassAndFieldName;
typedef std::map<ClassAndFieldName, set_labeled<std::string, kMemSerialization>, std::less<ClassAndFieldName>,
                 STLAllocator<std::pair<const ClassAndFieldName, set_labeled<std::string, kMemSerialization>>, kMemSerialization>>
    FieldNameConversions;

void RegisterTypeNameConversion(const char* oldTypeName, const char* newTypeName);
void RegisterFieldNameConversion(const char* className, const char* oldFieldName, const char* newFieldName);

const TypeNameConversions& GetTypeNameConversions();
const FieldNameConversions& GetFieldNameConversions();

// The persistent manager's type renames, registered when it is created.
void RegisterPersistentManagerTypeNameConversions();
// The old field names that the classes concerned register at start-up,
// gathered here while those classes are written (MeshFilter registers its
// own, with "PPtr<LodMesh>").
void RegisterClassNameConversions();
