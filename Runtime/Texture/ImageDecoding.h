#pragma once
// JPEG and PNG file bytes into the pixels of a Texture2D, through libjpeg
// and libpng. The decoded picture is stored bottom row first: JPEG as RGB24,
// PNG as ARGB32 (every PNG colour type, bit depth, palette, transparency,
// gamma and interlacing becomes 8-bit ARGB). The texture's storage is kept
// when the size and format match, else re-made with its mip setting. Main
// thread (the texture uploads).

#include <cstddef>
#include <cstdint>
#include <string>

class Texture2D;
struct jpeg_decompress_struct;

// JPEG first, then PNG; bytes neither accepts give the 8 x 8 placeholder (a
// red question mark on white), and a file refused for its declared size logs
// "Image '<texture name>' declares ...". Then the mip chain is rebuilt and
// the texture uploaded; with markNonReadable it drops its CPU copy and can no
// longer be reloaded. Compression applies only when requested and the device
// can compress on load (no device here can). True unless the texture ended
// compressed.
bool DecodeImageBytesIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compressRequested,
                                 bool markNonReadable);

// The same for script callers, who must learn of bad bytes: those neither
// loader accepts log an error and give false, the texture left as it was
// (unless a loader had already re-made its storage for a picture that then
// failed to decode).
bool LoadImageBytesIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compressRequested,
                               bool markNonReadable);

// Each false when the bytes are not a picture it reads, or the texture cannot
// hold it. With compress the pixels go to *temporary (RGBA32, a whole mip
// chain when the texture has one), which the caller frees with kMemTexture.
// A header declaring more pixels than the file's bytes can hold (the bounds
// are in the loaders) is refused before the texture's storage is touched,
// with "declares <w>x<h> but holds <n> bytes" in *refusal when given.
bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compress,
                         uint8_t** temporary, std::string* refusal = nullptr);
bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compress,
                        uint8_t** temporary, std::string* refusal = nullptr);

// libjpeg's source manager over bytes in memory (not copied). A block that
// ends early gets the library's premature-end warning and an end-of-image
// marker, so a truncated file still ends cleanly.
struct JpegMemorySource
{
    // Allocated once per decompression object, from its permanent pool.
    static void Attach(jpeg_decompress_struct* info, const uint8_t* bytes, size_t byteCount);
};
