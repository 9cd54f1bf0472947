// Decoding a web data file of 32 MB decoded: its LZMA data block fed to
// CompressedFileStreamMemory in 128 KB pieces, against `xz --format=lzma -d`
// of the same stream (its size filled in) into /dev/null, timed in the same
// run; and the web stream's ingest rate: the whole file fed to an
// OrrexWebStream in 128 KB pieces until its processing thread is done.

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "tools/web-data-writer/WebDataWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Measures three ways of decoding the same 32 MB and reports their rates. GetFixture prepares the
// compressed inputs once; DecodeWithXz, DecodeWithFileStream and IngestWithWebStream each do one
// full decode, time it themselves and return the seconds, or -1 on failure. Report hands that
// figure to the benchmark as manual time, so preparing the data and checking the result stay
// outside it.
const size_t kDecodedSize = size_t(32) << 20;
const size_t kPieceSize = 128 * 1024;

// Game-data-like contents: runs of structured text with numbers, and now and
// then 4 KB of noise (already compressed image data, say): about 3 MB of
// the 32.
std::vector<uint8_t> Contents()
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kDecodedSize);
    // A fixed seed gives the same bytes in every run, so ratios don't shift with the data.
    uint32_t state = 12345;
    char line[96];
    while (bytes.size() < kDecodedSize)
    {
        state = state * 1664525u + 1013904223u;
        // The top 12 bits range from 0 to 4095, so 16 values in 4096 start a block of noise.
        if ((state >> 20) < 16)
        {
            for (int i = 0; i < 4096 && bytes.size() < kDecodedSize; ++i)
            {
                state = state * 1664525u + 1013904223u;
                // Takes the top byte, since the low bits of such a generator repeat after short
                // periods.
                bytes.push_back(uint8_t(state >> 24));
            }
            continue;
        }
        const int length = std::snprintf(line, sizeof(line), "m_LocalPosition: {x: %u.%02u, y: %u, z: -%u}\n",
                                          state % 977, state % 100, (state >> 8) % 613, (state >> 16) % 89);
        // Both loops stop at the limit, so the size is exact, which the check in
        // DecodeWithFileStream depends on. The longest line is 45 characters, so the 96-byte
        // buffer doesn't cut it.
        for (int i = 0; i < length && bytes.size() < kDecodedSize; ++i)
            bytes.push_back(uint8_t(line[i]));
    }
    return bytes;
}

struct Fixture
{
    std::vector<uint8_t> lzma;
    std::vector<uint8_t> webFile;
    std::string lzmaPath;
};

const Fixture& GetFixture()
{
    static Fixture fixture;
    // A filled lzma marks the fixture as ready; each failure below exits the process, so a
    // half-built one is not returned.
    if (!fixture.lzma.empty())
        return fixture;
    const std::vector<uint8_t> contents = Contents();
    std::string error;
    if (!CompressLzmaAlone(contents, &fixture.lzma, &error) ||
        !WriteWebData({{"CustomAssetBundle-bench", contents}}, WebDataWriteOptions(), &fixture.webFile, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/orrex-bench-lzma-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd < 0 || write(fd, fixture.lzma.data(), fixture.lzma.size()) != ssize_t(fixture.lzma.size()))
    {
        std::perror("bench data file");
        std::exit(1);
    }
    close(fd);
    fixture.lzmaPath = path;
    // Registered after the static was constructed, so it runs before the fixture is destroyed and
    // lzmaPath is still valid. lzma is filled by then, so the call only returns the fixture.
    std::atexit([] { unlink(GetFixture().lzmaPath.c_str()); });
    return fixture;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double DecodeWithXz()
{
    const std::string command = "xz --format=lzma -d -c '" + GetFixture().lzmaPath + "' > /dev/null";
    // The time covers starting the shell and xz and reading the file, besides the decoding.
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = SecondsSince(start);
    return status == 0 ? seconds : -1.0;
}

double DecodeWithFileStream()
{
    const std::vector<uint8_t>& lzma = GetFixture().lzma;
    const auto start = std::chrono::steady_clock::now();
    CompressedFileStreamMemory stream;
    for (size_t at = 0; at < lzma.size(); at += kPieceSize)
        stream.Feed(lzma.data() + at, std::min(kPieceSize, lzma.size() - at));
    stream.Finish();
    const double seconds = SecondsSince(start);
    return stream.GetProcessedSize() == kDecodedSize && stream.GetError().empty() ? seconds : -1.0;
}

double IngestWithWebStream()
{
    const std::vector<uint8_t>& file = GetFixture().webFile;
    const auto start = std::chrono::steady_clock::now();
    OrrexWebStream* stream = OrrexWebStream::Create(nullptr, 0);
    stream->Retain();
    for (size_t at = 0; at < file.size(); at += kPieceSize)
    {
        const size_t piece = std::min(kPieceSize, file.size() - at);
        // The last argument marks the end: a 300 KB file would go in as 128, 128 and 44 KB, with
        // only the third flagged.
        stream->FeedDownloadedData(file.data() + at, piece, at + piece == file.size());
    }
    stream->WaitAndUpdate();
    // Both states are read before Release, after which the stream may no longer exist. The clock
    // is read after it, so the release is timed as well.
    const bool ready = stream->IsReady() && !stream->HasError();
    stream->Release();
    const double seconds = SecondsSince(start);
    return ready ? seconds : -1.0;
}

void Report(benchmark::State& state, double (*run)())
{
    GetFixture();
    for (auto _ : state)
    {
        const double seconds = run();
        if (seconds < 0)
        {
            state.SkipWithError("decoding failed (is xz installed?)");
            return;
        }
        state.SetIterationTime(seconds);
    }
    // Decoded bytes, not input bytes, so the three rates compare.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDecodedSize));
}

void BM_Xz(benchmark::State& state)
{
    Report(state, &DecodeWithXz);
}
void BM_FileStream(benchmark::State& state)
{
    Report(state, &DecodeWithFileStream);
}
void BM_WebStream(benchmark::State& state)
{
    Report(state, &IngestWithWebStream);
    state.counters["file_MB"] = benchmark::Counter(double(GetFixture().webFile.size()) / double(1 << 20));
}
} // namespace

// Scenario table: the decoding of one 32 MB data block, xz as the baseline.
BENCHMARK(BM_Xz)->Name("Decode32MB/baseline")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FileStream)->Name("Decode32MB/fileStream")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WebStream)->Name("Decode32MB/webStream")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
