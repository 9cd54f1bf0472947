#pragma once
// The "image" of a Texture2D object in a description: the pixels of a PNG or
// JPEG file, decoded by the engine's loaders into the object after its
// fields are read, converted with the engine's blitter into the uncompressed
// m_TextureFormat the fields give (else the loader's: ARGB32 for PNG, RGB24
// for JPEG), with the mip chain rebuilt when the fields set m_MipMap.

#include "TypeTreeJSON.h"

#include <string>

class Object;

enum class TextureImageResult
{
    kApplied,
    // The file cannot be read or decoded: a broken asset, not a broken
    // description. The texture may hold part of a decode; the caller
    // restores it from its fields.
    kBrokenFile,
    // The description asks for what an image cannot give.
    kRefused,
};

// With the reason in error unless applied. Refused: an object that is no
// Texture2D, fields that set what the image gives (m_Width, m_Height,
// m_CompleteImageSize, m_ImageCount, "image data"), or a format the pixels
// cannot be converted to.
TextureImageResult ApplyTextureImage(Object& object, const std::string& imagePath, const DataJSON* fields,
                                     std::string* error);
