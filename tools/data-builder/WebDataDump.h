#pragma once
// `orrex-data dump` of a web data file: the file goes through the engine's
// web stream as one download, and the dump shows its header ("webData") and
// the directory the stream read ("directory"). Needs the engine's memory
// manager; main thread.

#include "TypeTreeJSON.h"

#include <string>

// The file begins with a web data signature ("OrrexWeb" or "OrrexRaw" and
// its NUL).
bool IsWebDataFile(const std::string& path);
// False when the file cannot be read or the stream refuses it; error then
// holds the stream's own error text.
bool DumpWebDataFile(const std::string& path, DataJSON* dump, std::string* error);
