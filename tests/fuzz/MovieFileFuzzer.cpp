// libFuzzer target: arbitrary bytes decoded as a movie, at most 30 pictures,
// each placed on a small screen in every scaling mode in turn, and its sound
// track, a few reads of the kit's size. Checks what must hold for every
// input: each picture has a size within the decoder's limit and a frame of
// that size, a time that is never negative, the screen is whole and opaque;
// a sound track has one or two channels and gives finite samples.
#include "Platform/mediaplayer/MovieDecoder.h"
#include "Platform/mediaplayer/MovieScreen.h"
#include "Platform/mediaplayer/MovieSoundTrack.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    MovieSoundTrack track;
    if (track.OpenMemory(data, size))
    {
        if (track.GetChannelCount() < 1 || track.GetChannelCount() > 2 || track.GetFrequency() <= 0)
            std::abort();
        std::vector<float> samples(size_t(2048) * track.GetChannelCount());
        for (int i = 0; i < 4; ++i)
        {
            track.Read(samples.data(), 2048);
            for (float sample : samples)
                if (!std::isfinite(sample))
                    std::abort();
        }
    }
    MovieDecoder decoder;
    std::string error;
    if (!decoder.OpenMemory(data, size, &error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    const uint8_t grey[3] = {60, 60, 60};
    MovieScreen screen;
    MoviePicture picture;
    for (int i = 0; i < 30 && decoder.NextPicture(&picture); ++i)
    {
        if (picture.width <= 0 || picture.height <= 0 || picture.width > 8192 || picture.height > 8192 ||
            picture.frame == nullptr || picture.frame->width != picture.width ||
            picture.frame->height != picture.height || picture.time < 0.0)
            std::abort();
        // An odd width leaves a strip past the last whole group of pixels.
        const int width = 37 + 16 * (i % 5), height = 29;
        screen.Compose(picture, i % 4, grey, width, height);
        const std::vector<uint8_t>& pixels = screen.GetPixels();
        if (pixels.size() != size_t(width) * height * 4)
            std::abort();
        for (size_t p = 3; p < pixels.size(); p += 4)
            if (pixels[p] != 255)
                std::abort();
    }
    return 0;
}
