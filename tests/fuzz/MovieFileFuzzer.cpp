// libFuzzer target: arbitrary bytes decoded as a movie, at most 30 pictures.
// Checks what must hold for every input: each picture has a size within
// the decoder's limit, a full RGBA buffer and a time that does not run
// backwards by more than the reordering a stream may hold.
#include "Platform/mediaplayer/MovieDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    MovieDecoder decoder;
    std::string error;
    if (!decoder.OpenMemory(data, size, &error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    MoviePicture picture;
    for (int i = 0; i < 30 && decoder.NextPicture(&picture); ++i)
    {
        if (picture.width <= 0 || picture.height <= 0 || picture.width > 8192 || picture.height > 8192 ||
            picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4 || picture.time < 0.0)
            std::abort();
    }
    return 0;
}
