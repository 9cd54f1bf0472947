#pragma once
// Reads a description's text into its tree, with each object of a file's
// "objects" packed (MessagePack) as the parser reads it, so that the fields
// of the whole description are never a tree: an object becomes one binary
// value (which JSON text never gives) holding the object, "fields" and all.

#include "DataJSON.h"

#include <cstdint>
#include <string>

// The subtype of a packed object holding an object whose one key is "file"
// or "textFile", the shape of a field read from a file; only such objects
// are looked through for those fields.
const uint64_t kPackedObjectMayNameFiles = 1;

// The first key given twice in one JSON object of the description.
struct DuplicateKey
{
    bool found = false;
    // The file (its index in "files") and the object (its index in the
    // file's "objects") the key is in; -1 for one outside them.
    long file = -1;
    long object = -1;
    std::string key;
    // Where it is within the object (or the description): "fields.m_Pair",
    // "" for the object's own keys.
    std::string path;
};

// The description's tree, or the JSON library's exception with its text (a
// parse error, or out_of_range for a number no double holds). A key given
// twice is no parse error: it is noted in duplicate, the last value kept.
DataJSON ReadDescriptionText(const std::string& text, DuplicateKey* duplicate);
