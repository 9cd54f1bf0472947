// Loading every object of one serialized file of 100,000 SmallObjectFixture
// objects (a name, a pose, a number and a reference to the previous object)
// through the persistent manager, against reading them straight from the
// SerializedFile with instance IDs fixed in advance. The baseline is the
// reader and the object creation alone; the scenarios add what the manager
// does per object: the remapper, the name space, the integration list and
// the instance-ID map entry made on the main thread, and the post-load
// queue. Each iteration makes a fresh manager; the objects are destroyed
// outside the timed part.

#include "BenchDataFile.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/SerializeTransfer/PersistentIDConversion.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const int kObjectCount = 100000;

// In the file, a reference to local ID L of the file itself; at run time
// instance ID 2 * L.
class SameFileConverter : public PersistentIDConverter
{
public:
    int FileAndPathIDToInstanceID(int, int pathID) override { return pathID * 2; }
    void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID) override
    {
        *fileID = 0;
        *pathID = instanceID / 2;
    }
};

SameFileConverter g_Converter;
std::string g_Path;

const std::string& DataFile()
{
    if (!g_Path.empty())
        return g_Path;
    // Every scenario grows the instance-ID map and the object heap from
    // nothing each iteration; with the C library's adaptive thresholds some
    // runs get fresh pages (page faults) and others reuse freed ones, which
    // swamps the differences measured here. Keep freed memory in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    InitializeSerializeFixtureClasses();
    SetPersistentIDConverter(&g_Converter);
    SmallObjectFixture* object = static_cast<SmallObjectFixture*>(
        Object::CreateByClassID(SmallObjectFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SerializedFileWriter writer;
    for (int localID = 1; localID <= kObjectCount; ++localID)
    {
        object->SetName(("object " + std::to_string(localID)).c_str());
        object->m_Position = Vector3f(float(localID), 1.0f, 2.0f);
        object->m_Layer = localID % 32;
        object->m_Parent = PPtr<Object>(localID > 1 ? (localID - 1) * 2 : 0);
        writer.AddObject(localID, *object);
    }
    Object::DestroyLocked(object);
    SetPersistentIDConverter(nullptr);
    g_Path = MakeBenchDataFile("orrex-persistent-manager-bench");
    if (!writer.WriteToFile(g_Path))
        exit(1);
    return g_Path;
}

void DestroyAll(std::vector<int>& instanceIDs)
{
    for (int instanceID : instanceIDs)
        Object::DestroyLocked(Object::FindByInstanceIDNoLock(instanceID));
    instanceIDs.clear();
}

bool AllLive(const std::vector<int>& instanceIDs)
{
    return instanceIDs.size() == size_t(kObjectCount) &&
           Object::FindByInstanceIDNoLock(instanceIDs.front()) != nullptr &&
           Object::FindByInstanceIDNoLock(instanceIDs.back()) != nullptr;
}

double ReadStraightFromFile(std::vector<int>& instanceIDs)
{
    SetPersistentIDConverter(&g_Converter);
    auto start = std::chrono::steady_clock::now();
    SerializedFile file;
    if (file.InitializeReadFromFile(DataFile(), nullptr, kPersistentFileBlockSize, 2, 0))
    {
        for (int localID = 1; localID <= kObjectCount; ++localID)
        {
            Object* object = nullptr;
            file.ReadObject(localID, localID * 2, kCreateObjectDefault, true, nullptr, &object);
            object->PostLoad(1);
            instanceIDs.push_back(object->GetInstanceID());
        }
    }
    benchmark::ClobberMemory();
    const double seconds = SecondsSince(start);
    SetPersistentIDConverter(nullptr);
    return seconds;
}

double LoadObjectByObject(std::vector<int>& instanceIDs)
{
    auto start = std::chrono::steady_clock::now();
    PathNamePersistentManager manager(2);
    for (int localID = 1; localID <= kObjectCount; ++localID)
    {
        const int instanceID = manager.GetInstanceIDFromPathAndFileID(DataFile(), localID);
        if (manager.LoadObject(instanceID) != nullptr)
            instanceIDs.push_back(instanceID);
    }
    benchmark::ClobberMemory();
    return SecondsSince(start);
}

double LoadThreadedThenIntegrateAll(std::vector<int>& instanceIDs)
{
    auto start = std::chrono::steady_clock::now();
    PathNamePersistentManager manager(2);
    vector_labeled<int> localIDs;
    vector_labeled<int> ids;
    manager.LoadFileCompletelyThreaded(DataFile(), localIDs, ids, -1, false, nullptr);
    manager.IntegrateAllThreadedObjects();
    benchmark::ClobberMemory();
    const double seconds = SecondsSince(start);
    instanceIDs.assign(ids.begin(), ids.end());
    return seconds;
}

typedef double (*LoadFunction)(std::vector<int>& instanceIDs);

void RunLoads(benchmark::State& state, LoadFunction load)
{
    DataFile();
    std::vector<int> instanceIDs;
    instanceIDs.reserve(kObjectCount);
    for (auto _ : state)
    {
        const double seconds = load(instanceIDs);
        if (!AllLive(instanceIDs))
        {
            state.SkipWithError("the objects did not load");
            break;
        }
        state.SetIterationTime(seconds);
        DestroyAll(instanceIDs);
    }
    DestroyAll(instanceIDs);
    state.counters["objects"] = benchmark::Counter(double(kObjectCount));
    state.counters["ns_per_object"] =
        benchmark::Counter(double(kObjectCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadStraightFromFile(benchmark::State& state)
{
    RunLoads(state, &ReadStraightFromFile);
}

void BM_LoadObjectByObject(benchmark::State& state)
{
    RunLoads(state, &LoadObjectByObject);
}

void BM_LoadThreadedThenIntegrateAll(benchmark::State& state)
{
    RunLoads(state, &LoadThreadedThenIntegrateAll);
}
} // namespace

BENCHMARK(BM_ReadStraightFromFile)->Name("PersistentManagerLoad100k/baseline")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjectByObject)->Name("PersistentManagerLoad100k/LoadObject")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThreadedThenIntegrateAll)
    ->Name("PersistentManagerLoad100k/ThreadedIntegrateAll")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
