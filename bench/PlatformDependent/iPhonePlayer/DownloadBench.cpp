// 32 MB over loopback HTTP through iPhoneWWW, its callbacks served by the run
// loop as the frame driver serves it, against `curl -s -o /dev/null` of the
// same address in the same run; with and without a Content-Length. The
// reallocations counter is the receive buffer's growths (1 with a length).

#include "Platform/uikit/RunLoop.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Support/LocalHTTPServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// 32 << 20 is 33,554,432 bytes. The server's body, the size check after a fetch and the throughput
// figure all use this one constant, so changing it keeps them in step.
const size_t kBodySize = size_t(32) << 20;

// Built on the first call and kept until exit. The handler uses the body without capturing it,
// which works because the body is static; being declared first, it is also destroyed after the
// server that replies with it.
LocalHTTPServer& Server()
{
    static std::string body(kBodySize, 'w');
    static std::unique_ptr<LocalHTTPServer> server(new LocalHTTPServer(
        [](const HTTPServerRequest& request, HTTPServerConnection& connection) {
            connection.Reply(200, body, request.target != "/nolength");
        }));
    return *server;
}

std::string Address(bool withLength)
{
    return Server().BaseURL() + (withLength ? "/length" : "/nolength");
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The unnamed pointer is there only so that the signature matches the one Report takes; curl has
// no counter to give. The time includes starting the shell and the curl process. A nonzero exit
// status comes back as -1.
double FetchWithCurl(bool withLength, int*)
{
    const std::string command = "curl -s -o /dev/null '" + Address(withLength) + "'";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = SecondsSince(start);
    return status == 0 ? seconds : -1.0;
}

double FetchWithWWW(bool withLength, int* reallocations)
{
    const std::string address = Address(withLength);
    const auto start = std::chrono::steady_clock::now();
    iPhoneWWW* www = new iPhoneWWW(address.c_str(), nullptr, -1, WWWHeaders(), false, 0);
    www->Retain();
    // The download's callbacks are served by this run loop, so the loop must be turned here for
    // IsDone to change.
    while (!www->IsDone())
        GetMainRunLoop().RunInMode(0.005, true);
    const double seconds = SecondsSince(start);
    // The size is compared too, so a body cut short without an error still counts as a failure.
    // Everything is read before Release, after which the object may be gone.
    const bool ok = www->GetError() == nullptr && www->GetSize() == kBodySize;
    *reallocations = www->GetReallocationCount();
    www->Release();
    return ok ? seconds : -1.0;
}

void Report(benchmark::State& state, double (*run)(bool, int*), bool withLength)
{
    // Makes the body and starts the server before the first iteration.
    Server();
    int reallocations = 0;
    for (auto _ : state)
    {
        const double seconds = run(withLength, &reallocations);
        if (seconds < 0)
        {
            state.SkipWithError("download failed (is curl installed?)");
            return;
        }
        // Only the span measured inside run counts, which leaves out building the address and
        // releasing the download.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
    // The counter holds the last iteration's value, not a sum.
    if (run == &FetchWithWWW)
        state.counters["reallocations"] = reallocations;
}

void BM_CurlLength(benchmark::State& state) { Report(state, &FetchWithCurl, true); }
void BM_WWWLength(benchmark::State& state) { Report(state, &FetchWithWWW, true); }
void BM_CurlNoLength(benchmark::State& state) { Report(state, &FetchWithCurl, false); }
void BM_WWWNoLength(benchmark::State& state) { Report(state, &FetchWithWWW, false); }
} // namespace

// Scenario table: one 32 MB download, curl as the baseline.
BENCHMARK(BM_CurlLength)->Name("Download32MB/baseline")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WWWLength)->Name("Download32MB/iPhoneWWW")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CurlNoLength)->Name("Download32MBNoLength/baseline")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WWWNoLength)->Name("Download32MBNoLength/iPhoneWWW")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
