#pragma once
// An object's stored form in memory, through its own transfer routine: its
// fields written into a byte array, or read back from one.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;

// Replaces bytes with the object's fields as its write transfer lays them out.
// False when the writer could not complete or its end is not the array's size.
bool WriteObjectToBytes(Object& object, int options, dynamic_array<uint8_t>& bytes);
// Fills the object from bytes with its read transfer. Returns how many bytes
// the transfer took; readOutOfBounds (may be null) tells whether it tried to
// read past them (logged by the cursor).
size_t ReadObjectFromBytes(Object& object, int options, dynamic_array<uint8_t>& bytes, bool* readOutOfBounds);
