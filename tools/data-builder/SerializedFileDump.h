#pragma once
// `orrex-data dump`: what a serialized file holds, as JSON with the keys
// "header", "engineVersion", "targetPlatform", "objects" and "externals";
// on request each object's fields, read by the engine's reader and shown
// through its class's type tree. Needs a finalised class registry; main
// thread.

#include "TypeTreeJSON.h"

#include <string>

// False when the reader rejects the file; its own messages are logged and
// error says which file it was.
// With managedDir and withObjects the managed runtime is started first with
// the assemblies the file's MonoScript assets name (DataToolScripting.h), and
// the file's script components are read with their script fields.
bool DumpSerializedFile(const std::string& path, bool withObjects, DataJSON* dump, std::string* error,
                        const std::string& managedDir = std::string());
