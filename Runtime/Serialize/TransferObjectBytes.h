#pragma once
// An object's stored form in memory, through its own transfer routine: its
// fields written into a byte array, or read back from one.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class CacheReaderBase;
class CacheWriterBase;
class Object;

// Replaces bytes with the object's fields as its write transfer lays them out.
// False when the writer could not complete or its end is not the array's size.
bool WriteObjectToBytes(Object& object, int options, dynamic_array<uint8_t>& bytes);
// Fills the object from bytes with its read transfer. Returns how many bytes
// the transfer took; readOutOfBounds (may be null) tells whether it tried to
// read past them (logged by the cursor).
size_t ReadObjectFromBytes(Object& object, int options, dynamic_array<uint8_t>& bytes, bool* readOutOfBounds);

// The same over any sink and source. The write starts at position 0 of the
// sink and gives the written size; false when the sink could not complete.
bool WriteObjectToCache(Object& object, int options, CacheWriterBase& sink, size_t* writtenSize);
// Reads the range [0, size) of the source.
size_t ReadObjectFromCache(Object& object, int options, CacheReaderBase& source, size_t size, bool* readOutOfBounds);
