#pragma once
// A companion file of a serialized file holding bulk data that objects
// reference by offset and size. Loaded images hold their bytes; a streamed
// image keeps only its path (data null, size 0).

#include <cstdint>
#include <string>

struct ResourceImage
{
    uint8_t* data;
    uint32_t size;
    std::string path;
};

// The companion files, in the order the reader keeps them.
enum ResourceImageGroup
{
    kResourceImageNone = -1,
    kResourceImageGPU = 0,      // "resG"
    kResourceImageDefault = 1,  // "res"
    kResourceImageStreamed = 2, // "resS"
    kResourceImageGroupCount = 3,
};
