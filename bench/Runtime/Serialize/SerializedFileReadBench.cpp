// Reading a 50 MB serialized file of many small objects (about 700,000
// SmallObjectFixture objects: a name, a pose, a number and a reference) with
// SerializedFile::ReadObject, against reading the same bytes with one fread.
// Each iteration of the ReadObject scenario times both, so its "ratio"
// counter (ReadObject / fread) compares runs made under the same cache and
// machine state; the reporter also sets the scenario against its baseline
// benchmark. ReadObject's figure covers opening the file (header, metadata,
// object table) and creating, filling and registering every object; the
// objects are destroyed outside the timed part. ReadIntoExisting fills
// objects made beforehand, which leaves the reader and the transfers alone.

#include "BenchDataFile.h"
#include "Runtime/SerializeTransfer/PersistentIDConversion.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const size_t kTargetFileSize = size_t(50) << 20;
// The persistent manager's block size; objects are read in order, so two
// cached blocks are enough.
const size_t kCachedBlocks = 2;

// File IDs and local IDs map one to one onto instance IDs.
class DirectConverter : public PersistentIDConverter
{
public:
    int FileAndPathIDToInstanceID(int fileID, int pathID) override { return fileID * 0x100000 + pathID * 2; }
    void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID) override
    {
        *fileID = instanceID / 0x100000;
        *pathID = (instanceID % 0x100000) / 2;
    }
};

std::string g_Path;
size_t g_FileSize = 0;
std::vector<int> g_LocalIDs;

const std::string& DataFile()
{
    if (!g_Path.empty())
        return g_Path;
    InitializeSerializeFixtureClasses();
    static DirectConverter converter;
    SetPersistentIDConverter(&converter);

    SmallObjectFixture* object = static_cast<SmallObjectFixture*>(
        Object::CreateByClassID(SmallObjectFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SerializedFileWriter writer;
    size_t approximateSize = 0;
    for (int localID = 1; approximateSize < kTargetFileSize; ++localID)
    {
        object->SetName(("object " + std::to_string(localID)).c_str());
        object->m_Position = Vector3f(float(localID), 1.0f, 2.0f);
        object->m_Layer = localID % 32;
        object->m_Parent = PPtr<Object>(localID > 1 ? (localID - 1) * 2 : 0);
        writer.AddObject(localID, *object);
        g_LocalIDs.push_back(localID);
        // Data, padding to 8 and a 20-byte table entry per object.
        approximateSize += 64 + 20;
    }
    Object::DestroyLocked(object);

    std::string path = MakeBenchDataFile("orrex-serialized-bench");
    if (!writer.WriteToFile(path))
        exit(1);
    g_Path = path;
    FILE* f = fopen(g_Path.c_str(), "rb");
    fseek(f, 0, SEEK_END);
    g_FileSize = size_t(ftell(f));
    fclose(f);
    return g_Path;
}

double FreadWholeFile(std::vector<uint8_t>& buffer)
{
    return ::FreadWholeFile(DataFile(), buffer, g_FileSize);
}

// Opens the file and reads every object. With an empty objects, each is
// created by ReadObject and left there; otherwise objects[i] is filled again.
// openSeconds: the part of the time spent opening the file.
double ReadEveryObject(std::vector<Object*>& objects, double* openSeconds = nullptr)
{
    const bool create = objects.empty();
    auto start = std::chrono::steady_clock::now();
    SerializedFile file;
    if (!file.InitializeReadFromFile(DataFile(), nullptr, kPersistentFileBlockSize, kCachedBlocks, 0))
        return -1.0;
    if (openSeconds != nullptr)
        *openSeconds = SecondsSince(start);
    // As the persistent manager does before it enters a file's objects.
    if (create)
        Object::ReserveInstanceIDs(g_LocalIDs.size());
    for (size_t i = 0; i < g_LocalIDs.size(); ++i)
    {
        Object* object = create ? nullptr : objects[i];
        file.ReadObject(g_LocalIDs[i], 0, kCreateObjectDefault, true, nullptr, &object);
        if (create)
            objects.push_back(object);
    }
    benchmark::ClobberMemory();
    return SecondsSince(start);
}

void DestroyAll(std::vector<Object*>& objects)
{
    for (Object* object : objects)
        Object::DestroyLocked(object);
    objects.clear();
}

void BM_SerializedFileReadBaseline(benchmark::State& state)
{
    DataFile();
    std::vector<uint8_t> buffer(g_FileSize);
    for (auto _ : state)
        state.SetIterationTime(FreadWholeFile(buffer));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_FileSize));
}

// range(0): 1 to create every object (the loading path), 0 to fill objects
// made beforehand (the reader and transfers alone).
void BM_SerializedFileReadObjects(benchmark::State& state)
{
    const bool create = state.range(0) != 0;
    DataFile();
    std::vector<uint8_t> buffer(g_FileSize);
    FreadWholeFile(buffer); // first touch of the buffer's pages
    std::vector<Object*> objects;
    objects.reserve(g_LocalIDs.size());
    // As for the baseline's buffer, the first touch of the objects' memory
    // (page faults the heap pays once) is left out of the figures.
    ReadEveryObject(objects);
    if (create)
        DestroyAll(objects);
    double ours = 0, baseline = 0, opening = 0;
    for (auto _ : state)
    {
        double b = FreadWholeFile(buffer);
        double open = 0;
        double t = ReadEveryObject(objects, &open);
        if (t < 0 || objects.size() != g_LocalIDs.size() || objects.back() == nullptr)
        {
            state.SkipWithError("the file could not be read");
            break;
        }
        baseline += b;
        ours += t;
        opening += open;
        state.SetIterationTime(t);
        if (create)
        {
            state.PauseTiming();
            DestroyAll(objects);
            state.ResumeTiming();
        }
    }
    DestroyAll(objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_FileSize));
    state.counters["objects"] = benchmark::Counter(double(g_LocalIDs.size()));
    state.counters["fread_ms"] = benchmark::Counter(1000.0 * baseline / double(state.iterations()));
    state.counters["ours_ms"] = benchmark::Counter(1000.0 * ours / double(state.iterations()));
    // Of ours_ms: header, metadata and object table.
    state.counters["open_ms"] = benchmark::Counter(1000.0 * opening / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(ours / baseline);
}
} // namespace

BENCHMARK(BM_SerializedFileReadBaseline)->Name("SerializedFileRead50MB/baseline")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializedFileReadObjects)
    ->Name("SerializedFileRead50MB/ReadObject")
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializedFileReadObjects)
    ->Name("SerializedFileRead50MB/ReadIntoExisting")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
