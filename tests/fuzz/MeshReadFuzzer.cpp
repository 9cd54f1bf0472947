// libFuzzer target: arbitrary bytes read into a Mesh through its read
// transfer (plain or compressed, as the bytes say), then the operations that
// rely on what reading leaves: triangles, bounds, normals, bone bounds, upload
// records and writing it back (which compresses again). The same bytes are
// also read as a compressed rotation curve, unpacked and packed again. Built
// with clang, AddressSanitizer and UndefinedBehaviorSanitizer
// (tests/fuzz/README.md).

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdint>
#include <cstdio>

namespace
{
void FuzzCompressedCurve(dynamic_array<uint8_t>& bytes)
{
    CompressedAnimationCurve compressed;
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().Init(&source, 0, bytes.size());
    transfer.Transfer(compressed, "curve");
    transfer.GetCachedReader().End();

    QuaternionCurve curve;
    compressed.Decompress(curve);
    CompressedAnimationCurve again;
    again.Compress(curve);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every rejected input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    RegisterAllClasses();
    Object::FinalizeClassRegistry();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(data, data + size);
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromVector(*mesh, bytes, 0);

    dynamic_array<uint32_t> triangles(kMemDefault);
    mesh->GetTriangles(triangles);
    mesh->ComputeBounds();
    mesh->GetBoneBounds();
    mesh->GetSkinForBonesPerVertex(2);
    VertexBufferData vertices;
    uint32_t missing = 0;
    mesh->GetVertexBufferData(vertices, kShaderChannelMaskAll, missing);
    mesh->RecalculateNormals();
    dynamic_array<uint8_t> written(kMemDefault);
    WriteObjectToVector(*mesh, &written, 0);
    Object::DestroyLocked(mesh);

    FuzzCompressedCurve(bytes);
    return 0;
}
