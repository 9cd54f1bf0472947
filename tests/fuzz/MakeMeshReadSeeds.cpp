// Writes the mesh fuzzer's seeds: meshes stored by the engine's own writer,
// plain and compressed, a compressed one whose constant bind poses claim a
// million matrices, and compressed rotation curves.
//   MakeMeshReadSeeds SEED_DIR WORK_DIR
// Both folders are emptied first; WORK_DIR is where the fuzzer keeps the
// inputs it finds.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/SerializeTransfer/BinaryWriteTransfer.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>

namespace
{
// Builds small meshes and one animation curve in memory, serializes each to a byte vector and
// saves it as one seed file. NewQuad supplies the geometry, Write stores a whole mesh object, and
// TransferToBytes stores a bare value so that its bytes can be looked up inside a stored mesh. The
// spliced seed is read back before it is saved, so it reaches the folder only if the reader leaves
// that mesh empty. main must set up the thread, the temp allocator and the class registry before
// it creates a mesh, and it gathers each result into the exit code.
Mesh* NewQuad(bool skinned, bool strip)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetName("Seed");
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0.6f, 0.8f}, {0.6f, 0, -0.8f}, {0, 0, -1}};
    const Vector2f uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {1, 0, 0, 1}, {0, 1, 0, -1}};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUV(0, uvs, 4);
    mesh->SetUV(1, uvs, 4);
    mesh->SetColors(colors, 4);
    mesh->SetTangents(tangents, 4);
    const uint32_t list[6] = {0, 1, 2, 2, 1, 3};
    // As a strip, 0 1 2 3 covers the same two triangles as the list. The second strip triangle has
    // its winding flipped, so it reads 2 1 3.
    const uint32_t stripIndices[4] = {0, 1, 2, 3};
    if (strip)
        mesh->ReplaceSubMeshIndices(stripIndices, 4, 0, kIndicesAreStrip);
    else
        mesh->ReplaceSubMeshIndices(list, 6, 0, 0);
    if (skinned)
    {
        // The four weights differ and add up to 1, and the bone indices 0 to 3 each have a bind
        // pose in the array of four below.
        BoneInfluence influence;
        influence.weight[0] = 0.4f;
        influence.weight[1] = 0.3f;
        influence.weight[2] = 0.2f;
        influence.weight[3] = 0.1f;
        for (int i = 0; i < 4; ++i)
            influence.boneIndex[i] = i;
        const BoneInfluence skin[4] = {influence, influence, influence, influence};
        mesh->SetBoneWeights(skin, 4);
        Matrix4x4f poses[4];
        for (Matrix4x4f& pose : poses)
            pose.SetIdentity();
        mesh->SetBindposes(poses, 4);
    }
    return mesh;
}

bool WriteBytes(const dynamic_array<uint8_t>& bytes, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    // A failed open or write leaves the stream in a failed state, so this one test covers both.
    if (out)
        return true;
    std::fprintf(stderr, "MakeMeshReadSeeds: cannot write %s\n", path.c_str());
    return false;
}

bool Write(Mesh& mesh, const std::string& path)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToVector(mesh, &bytes, 0);
    return WriteBytes(bytes, path);
}

// Stores a value alone, without the object around it, under the field name it is given.
// CompleteWriting ends the cached write and reports whether it succeeded, so the bytes are to be
// used only after a true result.
template<class T>
bool TransferToBytes(T& value, const char* name, dynamic_array<uint8_t>* bytes)
{
    MemoryCacheWriter sink(*bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().Init(&sink);
    transfer.Transfer(value, name);
    return transfer.GetCachedWriter().CompleteWriting();
}

// A skinned quad stored compressed, with its m_BindPoses made constant (width
// 0, no bytes) and claiming 2^24 items: a million matrices in a few hundred
// bytes. The mesh's stored compressed form is found by its own bytes and
// replaced; the lengths of both are multiples of 4, so what follows keeps its
// alignment.
bool WriteHugeConstantBindPoses(const std::string& path)
{
    Mesh* mesh = NewQuad(true, false);
    // The level is set before the mesh is stored, and Compress below gets the same level 1. The
    // two compressed forms must match byte for byte or the search finds nothing.
    mesh->SetMeshCompression(1);
    dynamic_array<uint8_t> stored(kMemDefault);
    WriteObjectToVector(*mesh, &stored, 0);
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    Object::DestroyLocked(mesh);
    dynamic_array<uint8_t> original(kMemDefault);
    dynamic_array<uint8_t> damaged(kMemDefault);
    bool made = TransferToBytes(compressed, "m_CompressedMesh", &original);
    // Items of 0 bits need no data, so the count can be raised without adding bytes. At 16 floats
    // a matrix, 2^24 items make 1,048,576 matrices.
    compressed.m_BindPoses.m_BitSize = 0;
    compressed.m_BindPoses.m_NumItems = 1u << 24;
    compressed.m_BindPoses.m_Data.clear();
    // The transfer stands to the left of && so that it runs even when the first one failed, while
    // made still keeps the earlier failure.
    made = TransferToBytes(compressed, "m_CompressedMesh", &damaged) && made;
    // std::search returns the end of stored when the sequence does not occur, which is treated as
    // a failure just like a failed transfer.
    const uint8_t* at = std::search(stored.begin(), stored.end(), original.begin(), original.end());
    if (!made || at == stored.end())
    {
        std::fprintf(stderr, "MakeMeshReadSeeds: cannot make %s\n", path.c_str());
        return false;
    }
    dynamic_array<uint8_t> bytes(kMemDefault);
    const auto append = [&bytes](const uint8_t* first, const uint8_t* last) {
        for (; first != last; ++first)
            bytes.push_back(*first);
    };
    // The result is the bytes before the compressed form, the altered form, then the bytes after
    // the original one. The pointer at refers into stored, so stored must not change until the
    // last append.
    append(stored.begin(), at);
    append(damaged.begin(), damaged.end());
    append(at + original.size(), stored.end());
    // Read back, the compressed form is refused and the mesh left empty.
    Mesh* read = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromVector(*read, bytes, 0);
    // A new mesh that took nothing from the bytes has no vertices, so a count of 0 stands for the
    // refusal. Any other count stops the seed from being written.
    const bool refused = read->GetVertexCount() == 0;
    Object::DestroyLocked(read);
    if (!refused)
    {
        std::fprintf(stderr, "MakeMeshReadSeeds: %s was read as a mesh\n", path.c_str());
        return false;
    }
    return WriteBytes(bytes, path);
}

// Three keys of a quarter turn; out-slopes equal to the in-slopes or not.
bool WriteCurve(bool bothSlopes, const std::string& path)
{
    QuaternionCurve curve;
    curve.path = "Root/Seed";
    // These are turns of 0, 45 and 90 degrees about the y axis, each given as the sine and cosine
    // of half the angle.
    const Quaternionf values[3] = {{0, 0, 0, 1}, {0, 0.38268343f, 0, 0.9238795f}, {0, 0.70710677f, 0, 0.70710677f}};
    for (int i = 0; i < 3; ++i)
    {
        // The x part changes with the key, giving 0, 0.1 and 0.2, so the in-slopes are not all
        // alike.
        const Quaternionf slope(0.1f * i, -0.2f, 0.3f, 0.0f);
        const Quaternionf out = bothSlopes ? Quaternionf(0.5f, 0.25f, -0.5f, 1.0f) : slope;
        // The keys are added in time order, at 0, 0.25 and 0.5.
        curve.curve.GetKeys().push_back({0.25f * i, values[i], slope, out});
    }
    CompressedAnimationCurve compressed;
    compressed.Compress(curve);
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().Init(&sink);
    transfer.Transfer(compressed, "curve");
    if (!transfer.GetCachedWriter().CompleteWriting())
    {
        std::fprintf(stderr, "MakeMeshReadSeeds: cannot write the curve %s\n", path.c_str());
        return false;
    }
    return WriteBytes(bytes, path);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeMeshReadSeeds SEED_DIR WORK_DIR\n");
        return 2;
    }
    for (const char* folder : {argv[1], argv[2]})
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        // create_directories returns false for a folder that already exists. A folder that
        // remove_all could not delete is therefore caught here, although the error of remove_all
        // itself is not looked at.
        if (!std::filesystem::create_directories(folder, error))
        {
            std::fprintf(stderr, "MakeMeshReadSeeds: cannot create %s\n", folder);
            return 1;
        }
    }
    // The order matters: the class registry is filled and finalized before the first
    // CreateByClassID call below looks up a class in it.
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    RegisterAllClasses();
    Object::FinalizeClassRegistry();

    const std::string seeds = argv[1];
    bool written = true;
    // Plain and at each compression level, list and strip, with and without
    // a skin; and an empty mesh.
    for (int compression = 0; compression <= 3; ++compression)
        for (int variant = 0; variant < 2; ++variant)
        {
            // Variant 0 is the skinned quad with a triangle list and variant 1 the plain quad with
            // a strip, so mesh-2-1 is an unskinned strip at level 2.
            Mesh* mesh = NewQuad(variant == 0, variant == 1);
            mesh->SetMeshCompression(compression);
            // Write comes before && written, so one failure does not keep the later seeds from
            // being tried.
            written = Write(*mesh, seeds + "/mesh-" + std::to_string(compression) + "-" + std::to_string(variant)) &&
                      written;
            Object::DestroyLocked(mesh);
        }
    Mesh* empty = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    written = Write(*empty, seeds + "/mesh-empty") && written;
    Object::DestroyLocked(empty);
    written = WriteHugeConstantBindPoses(seeds + "/mesh-million-constant-bind-poses") && written;
    written = WriteCurve(false, seeds + "/curve-short-slopes") && written;
    written = WriteCurve(true, seeds + "/curve-both-slopes") && written;
    // The temp allocator is released last, after the meshes are destroyed and the seeds are
    // written.
    GetMemoryManager().ReleaseThreadTempAllocator();
    return written ? 0 : 1;
}
