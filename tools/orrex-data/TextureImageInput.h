#pragma once
// The "image" of a Texture2D object in a description: the pixels of a PNG or
// JPEG file, decoded by the engine's loaders into the object after its
// fields are read, converted with the engine's blitter into the uncompressed
// m_TextureFormat the fields give (else the loader's: ARGB32 for PNG, RGB24
// for JPEG), with the mip chain rebuilt when the fields set m_MipMap.

#include "TypeTreeJSON.h"

#include <string>

class Object;

// False, with the reason in error, for an object that is no Texture2D,
// fields that set what the image gives (m_Width, m_Height,
// m_CompleteImageSize, m_ImageCount, "image data"), a file that cannot be
// read or decoded, or a format the pixels cannot be converted to.
bool ApplyTextureImage(Object& object, const std::string& imagePath, const DataJSON* fields, std::string* error);
