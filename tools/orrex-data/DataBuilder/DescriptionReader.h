#pragma once
// Reads a description's text into its tree, with each object of a file's
// "objects" packed (MessagePack) as the parser reads it, so that the fields
// of the whole description are never a tree: an object becomes one binary
// value (which JSON text never gives) holding the object, "fields" and all.

#include "DataJSON.h"

#include <string>

// The description's tree, or a parse error (DataJSON::parse_error) with the
// JSON library's text.
DataJSON ReadDescriptionText(const std::string& text);
