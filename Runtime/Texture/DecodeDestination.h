#pragma once
// Where the JPEG and PNG loaders write a decoded picture. Internal to them.

#include "Runtime/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Texture2D;

// The texture gets storage of the picture's size and target format (with its
// mip setting) unless it has it already. Without compress the rows go to its
// level 0, which must hold exactly the picture; with compress to a temporary
// RGBA32 buffer of the whole chain, handed out through temporary (freed by
// the caller with kMemTexture). Null, with rowBytes untouched, when the
// storage is refused or no destination exists.
uint8_t* PrepareDecodeDestination(Texture2D& texture, int width, int height, TextureFormat target, bool compress,
                                  uint8_t** temporary, size_t* rowBytes);

// What a loader refuses a file with whose header declares more pixels than
// its bytes can hold: "declares <w>x<h> but holds <n> bytes".
std::string DeclaredSizeRefusal(uint64_t width, uint64_t height, size_t byteCount);
