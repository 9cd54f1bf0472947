// Writes the fuzzer's seed corpus: small serialized files made by the engine's
// writer from the test classes, in the layouts the reader accepts.
//   MakeSerializedFileSeeds SEED_DIR WORK_DIR
// Both folders are emptied first; WORK_DIR is where the fuzzer keeps the
// inputs it finds.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Script assets are read by the fuzzer too (IMPLEMENT_CLASS in MonoScript.cpp).
void RegisterClass_MonoScript();

namespace
{
AllTypesFixture* NewFixture()
{
    return static_cast<AllTypesFixture*>(
        Object::CreateByClassID(AllTypesFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

void Fill(AllTypesFixture& o, int seed)
{
    o.SetName(("seed " + std::to_string(seed)).c_str());
    o.m_Int = seed;
    o.m_Bool = seed % 2 != 0;
    o.m_Text = std::string(size_t(seed % 7), 't');
    o.m_Ints = {seed, -seed, 3};
    o.m_Words = {"", "ab", "abcde"};
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    o.m_Bytes.assign(bytes, bytes + seed % 6);
    o.m_Counts = {{"a", 1}, {"bcd", seed}};
    o.m_Tags = {{1, "x"}, {1, "y"}};
    o.m_Numbers = {seed, seed + 1};
    o.m_Target = PPtr<Object>(0);
}

bool Write(SerializedFileWriter& writer, const std::string& path)
{
    if (writer.WriteToFile(path))
        return true;
    std::fprintf(stderr, "MakeSerializedFileSeeds: cannot write %s\n", path.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: MakeSerializedFileSeeds SEED_DIR WORK_DIR [FILE...]\n");
        return 2;
    }
    for (const char* folder : {argv[1], argv[2]})
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (!std::filesystem::create_directories(folder, error))
        {
            std::fprintf(stderr, "MakeSerializedFileSeeds: cannot create %s\n", folder);
            return 1;
        }
    }
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    InitializeSerializeFixtureClasses(&RegisterClass_MonoScript);

    const std::string seeds = argv[1];
    AllTypesFixture* fixture = NewFixture();
    ScriptLayoutFixture* script = static_cast<ScriptLayoutFixture*>(
        Object::CreateByClassID(ScriptLayoutFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    MonoScript* monoScript =
        static_cast<MonoScript*>(Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    bool written = true;

    // One file per layout: plain, big-endian metadata, 64-bit IDs, several
    // objects (a script asset among them) with externals.
    for (int variant = 0; variant < 4; ++variant)
    {
        SerializedFileWriter writer;
        writer.SetBigEndianMetadata(variant == 1);
        writer.SetBigIDs(variant == 2);
        Fill(*fixture, variant + 1);
        writer.AddObject(1, *fixture);
        if (variant == 3)
        {
            Fill(*fixture, 9);
            writer.AddObject(5, *fixture);
            script->m_Value = 7;
            writer.AddObject(3, *script);
            monoScript->SetName("Mover");
            monoScript->SetExecutionOrder(-20);
            monoScript->SetClassIdentity("Game", "Mover", "OrrexGame.dll");
            writer.AddObject(4, *monoScript);
            FileIdentifier external;
            external.pathName = "sharedassets0.assets";
            external.bufferedPath = "buffered";
            writer.AddExternal(external);
        }
        written = Write(writer, seeds + "/seed-" + std::to_string(variant)) && written;
    }
    {
        SerializedFileWriter empty;
        written = Write(empty, seeds + "/seed-empty") && written;
    }
    // Files the data tool built from engine classes join the seeds as they are.
    for (int i = 3; i < argc; ++i)
    {
        std::error_code error;
        const std::string target = seeds + "/file-" + std::to_string(i - 3);
        if (!std::filesystem::copy_file(argv[i], target, error))
        {
            std::fprintf(stderr, "MakeSerializedFileSeeds: cannot copy %s\n", argv[i]);
            written = false;
        }
    }

    Object::DestroyLocked(fixture);
    Object::DestroyLocked(script);
    Object::DestroyLocked(monoScript);
    GetMemoryManager().ReleaseThreadTempAllocator();
    return written ? 0 : 1;
}
