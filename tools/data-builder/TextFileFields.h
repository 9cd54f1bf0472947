#pragma once
// String fields given as {"textFile": "NAME"}: the text of a file in the
// description's folder (or below it) takes the place of the object, so that
// long texts such as shader sources live in files of their own. Byte
// arrays given as {"file": "NAME"} become the file's bytes in the same way
// (sounds, for example). Names that are absolute or step out of the folder
// ("..") are refused.

#include "DataJSON.h"
#include "PackedValue.h"

#include <string>

// Replaces every {"textFile": NAME} inside fields with the file's text, and
// every object whose one key is "file" with an array of the file's bytes.
// False with the reason (naming the field) when a name is refused or the
// file cannot be read.
bool ResolveTextFileFields(DataJSON& fields, const std::string& folder, std::string* error);
// True when fields name any file in either way, so that resolving them
// reads files; false leaves nothing to resolve.
bool HasFileFields(PackedValue fields);
