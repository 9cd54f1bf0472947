#pragma once
// The pictures of the photo album: PNG and JPEG files, read whole into RGBA
// pixels, top row first. The picker's grid draws them and the native kit
// copies the one the user picks. Any thread (nothing shared).

#include <cstdint>
#include <string>
#include <vector>

struct AlbumPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Whether the album offers a file of this name: ".png", ".jpg" or ".jpeg",
// case ignored.
bool IsAlbumPictureName(const std::string& name);

// Reads a PNG or JPEG file (told by its first bytes, not its name). False,
// with the reason, for a file that cannot be read, is neither, is damaged,
// or is larger than [Limit: 8192 pixels a side, 16777216 pixels].
bool ReadAlbumPicture(const std::string& path, AlbumPicture* picture, std::string* error);
