#pragma once
// Saves the current back buffer as a 24-bit RGB PNG, read through the
// graphics device's screenshot read-back and written by the engine's PNG
// encoder (top row of the picture first). Main thread, with the device's
// context current.

#include <cstdint>
#include <string>

// [Limit: width, height > 0] [Units: pixels]. False (logged) when the
// read-back or the file fails.
bool SaveBackBufferAsPNG(const std::string& path, int width, int height);
// The same for pixels of our own: RGBA32, bottom row first as the back
// buffer reads.
bool SavePixelsAsPNG(const std::string& path, int width, int height, const uint8_t* rgba);
