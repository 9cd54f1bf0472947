// A 640 x 480 MPEG-4 movie of 30 pictures (made by orrex-make-movie at start)
// decoded by the movie player's decoder and each picture placed, aspect fit,
// into a 320 x 480 screen picture, against libavcodec decoding the same
// movie alone with no conversion (the baseline), in one run.
#include "Platform/mediaplayer/MovieDecoder.h"
#include "Platform/mediaplayer/MovieScreen.h"
#include "Support/TestPaths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Owns a temporary folder with one movie in it. ready becomes true only when the movie tool exits
// with 0, so both a failed folder and a failed tool leave it false.
struct MovieFile
{
    std::string path;
    bool ready = false;

    MovieFile()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/orrex-movie-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        path = std::string(folder) + "/bench.mp4";
        const std::string command =
            "'" + std::string(TestPath(ORREX_MAKE_MOVIE_PATH)) + "' '" + path + "' 640 480 30 30 204060 D0A080 30C070";
        ready = std::system(command.c_str()) == 0;
    }
    ~MovieFile()
    {
        unlink(path.c_str());
        // rmdir removes only an empty folder, so the movie goes first. Cutting at the last slash
        // turns /tmp/x/bench.mp4 into /tmp/x.
        rmdir(path.substr(0, path.rfind('/')).c_str());
    }
};

MovieFile& Movie()
{
    static MovieFile movie;
    return movie;
}

void DecodeAlone(benchmark::State& state)
{
    // After SkipWithError the loop below runs no iterations, so the missing movie is never opened.
    if (!Movie().ready)
        state.SkipWithError("no movie");
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, Movie().path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int pictures = 0;
        while (av_read_frame(format, packet) >= 0)
        {
            // One packet can give no picture or several, so frames are taken until the decoder has
            // none ready.
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                while (avcodec_receive_frame(codec, frame) == 0)
                    ++pictures;
            av_packet_unref(packet);
        }
        // A null packet starts draining: the decoder hands out the pictures it still holds, which
        // would otherwise be left out of the work.
        avcodec_send_packet(codec, nullptr);
        while (avcodec_receive_frame(codec, frame) == 0)
            ++pictures;
        benchmark::DoNotOptimize(pictures);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
}

void DecodeAndPlace(benchmark::State& state)
{
    if (!Movie().ready)
        state.SkipWithError("no movie");
    const uint8_t black[3] = {0, 0, 0};
    // The screen is kept across iterations, while the decoder is made anew in each one, as the
    // baseline reopens its file each time.
    MovieScreen screen;
    for (auto _ : state)
    {
        MovieDecoder decoder;
        std::string error;
        decoder.Open(Movie().path, &error);
        MoviePicture picture;
        // Aspect fit takes the smaller of 320/640 and 480/480, so the picture is placed at 320 x
        // 240 and leaves 240 of the screen's 480 rows uncovered.
        while (decoder.NextPicture(&picture))
            screen.Compose(picture, kMPMovieScalingModeAspectFit, black, 320, 480);
        benchmark::DoNotOptimize(screen.GetPixels().data());
    }
}

// Registration runs during static initialization, before main. The movie is not made until a
// benchmark first calls Movie.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Movie640x480/baseline", &DecodeAlone)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Movie640x480/DecodeAndPlace", &DecodeAndPlace)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
