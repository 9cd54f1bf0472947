// libFuzzer target: mutated stored fields of script components. An input's
// first byte picks a fixture script (ScriptComponentFuzzContext.h); the rest
// replaces the fields after the record's head. Each input gets a fresh game
// object with that script, reads the record into its live instance, writes
// it back and reads the written record again, which must take exactly its
// own bytes. Built with clang, AddressSanitizer and UndefinedBehaviorSanitizer
// (tests/fuzz/README.md).

#include "ScriptComponentFuzzContext.h"

#include <cstdio>
#include <cstdlib>

using namespace ScriptComponentFuzz;

// The managed runtime keeps its heap and domain to the end of the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Rejected records log; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    if (!StartEngine())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    MonoBehaviour* behaviour = NewBehaviour(data[0] % kScriptClassCount);
    std::vector<uint8_t> record = WriteRecord(*behaviour);
    record.resize(kHeadSize);
    record.insert(record.end(), data + 1, data + size);
    ReadRecord(*behaviour, record);

    // Whatever the read kept must write and read back cleanly.
    const std::vector<uint8_t> written = WriteRecord(*behaviour);
    if (!ReadRecord(*behaviour, written))
    {
        std::fprintf(stderr, "a written record does not read back in full\n");
        std::abort();
    }
    DestroyBehaviour(*behaviour);
    return 0;
}
