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
bool DumpSerializedFile(const std::string& path, bool withObjects, DataJSON* dump, std::string* error);
