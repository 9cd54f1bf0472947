// Scripts' downloads, against baselines in the same run:
//   WebPollPerFrame/...  one frame's isDone and progress of 1,000 live
//                        requests (to a listener on 127.0.0.1 that never
//                        answers), against two empty internal calls per
//                        request
//   WebFormBody/...      the body of a form of 100 text fields of 1 KB,
//                        against copying the same field bytes into a
//                        MemoryStream
#include "ManagedBenchHost.h"

#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace
{
// Times polling of live web requests and building of a form body, each beside a simpler managed
// loop. Host starts the engine, opens a silent local listener, starts all the requests against it
// and makes the form, once for the whole run. Every benchmark then goes through RunOnce, which
// asks the managed method for a single pass, and scales its item or byte count by the constants
// here. The requests stay open between benchmarks, so polling finds the same set each time.
const int kRequests = 1000;
const int kFields = 100;
const int kFieldSize = 1024;

void EmptyBinding()
{
}

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.WebLoops::EmptyCall", BindingEntry<&EmptyBinding>());
}

// A listening socket that never accepts: the requests' connections wait in
// its backlog, so they stay live.
int SilentListenerPort()
{
    // Left open on purpose: closing the listener would reset the waiting connections and end the
    // requests.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    socklen_t length = sizeof address;
    // The port was left at 0, so bind picks a free one and getsockname reads it back. The tests
    // run left to right and stop at the first failure, so no call gets a bad descriptor.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4096) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        abort();
    return ntohs(address.sin_port);
}

struct BenchHost
{
    MonoMethod* pollRequests = nullptr;
    MonoMethod* pollEmpty = nullptr;
    MonoMethod* formBodies = nullptr;
    MonoMethod* copiedFields = nullptr;
};

BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        // Set before StartRequests runs, so that the requests it creates find a platform
        // implementation.
        GetEngineServices().createPlatformWWW = &CreateIPhoneWWW;
        BenchHost started;
        const std::string url = "http://127.0.0.1:" + std::to_string(SilentListenerPort());
        // The string is a managed object and goes in directly; the count goes by address. The cast
        // only fits the void pointer array, since an int passed by value is copied.
        void* start[2] = {NewManagedString(url.c_str()), const_cast<int*>(&kRequests)};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(BenchMethod("WebLoops", "StartRequests", 2), nullptr, start, &exception);
        int fields = kFields, size = kFieldSize;
        void* form[2] = {&fields, &size};
        mono_runtime_invoke(BenchMethod("WebLoops", "MakeForm", 2), nullptr, form, &exception);
        if (exception != nullptr)
            abort();
        started.pollRequests = BenchMethod("WebLoops", "PollRequests", 1);
        started.pollEmpty = BenchMethod("WebLoops", "PollEmpty", 1);
        started.formBodies = BenchMethod("WebLoops", "FormBodies", 1);
        started.copiedFields = BenchMethod("WebLoops", "CopiedFields", 1);
        return started;
    }();
    return host;
}

void RunOnce(benchmark::State& state, MonoMethod* method)
{
    // One call is one whole pass, such as one frame's poll of all 1,000 requests, so the reported
    // time is that of a frame.
    int count = 1;
    void* arguments[1] = {&count};
    RunBenchLoop(state, method, arguments);
}

void PollEmpty(benchmark::State& state)
{
    RunOnce(state, Host().pollEmpty);
    // An item is one request, which stands for two calls, not one.
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void PollRequests(benchmark::State& state)
{
    RunOnce(state, Host().pollRequests);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void CopiedFields(benchmark::State& state)
{
    RunOnce(state, Host().copiedFields);
    state.SetBytesProcessed(state.iterations() * kFields * kFieldSize);
}

void FormBody(benchmark::State& state)
{
    RunOnce(state, Host().formBodies);
    // Counts the field bytes alone, 100 * 1024 = 102,400 an iteration, and not what the body adds
    // around them, so the rate compares directly with CopiedFields.
    state.SetBytesProcessed(state.iterations() * kFields * kFieldSize);
}
} // namespace

BENCHMARK(PollEmpty)->Name("WebPollPerFrame/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(PollRequests)->Name("WebPollPerFrame/isDoneAndProgress")->Unit(benchmark::kMicrosecond);
BENCHMARK(CopiedFields)->Name("WebFormBody/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(FormBody)->Name("WebFormBody/body")->Unit(benchmark::kMicrosecond);
