#pragma once
// The companion files of a serialized file read from disk: "<path>.resG" and
// "<path>.res" are loaded whole (16-byte aligned); "<path>.resS" keeps only
// its path, for streaming.

#include "Runtime/SerializeTransfer/ResourceImage.h"

#include <string>

// Null when the companion of that group does not exist. A short read logs
// "Resource image couldn't be loaded completely" and keeps what was read.
ResourceImage* LoadResourceImage(const std::string& serializedFilePath, ResourceImageGroup group);
// Null does nothing.
void DestroyResourceImage(ResourceImage* image);
