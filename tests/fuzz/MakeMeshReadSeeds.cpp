// Writes the mesh fuzzer's seeds: meshes stored by the engine's own writer,
// plain and compressed.
//   MakeMeshReadSeeds SEED_DIR WORK_DIR
// Both folders are emptied first; WORK_DIR is where the fuzzer keeps the
// inputs it finds.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Threads/CurrentThread.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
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
    const uint32_t stripIndices[4] = {0, 1, 2, 3};
    if (strip)
        mesh->ReplaceSubMeshIndices(stripIndices, 4, 0, kIndicesAreStrip);
    else
        mesh->ReplaceSubMeshIndices(list, 6, 0, 0);
    if (skinned)
    {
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

bool Write(Mesh& mesh, const std::string& path)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToVector(mesh, &bytes, 0);
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    if (out)
        return true;
    std::fprintf(stderr, "MakeMeshReadSeeds: cannot write %s\n", path.c_str());
    return false;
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
        if (!std::filesystem::create_directories(folder, error))
        {
            std::fprintf(stderr, "MakeMeshReadSeeds: cannot create %s\n", folder);
            return 1;
        }
    }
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
            Mesh* mesh = NewQuad(variant == 0, variant == 1);
            mesh->SetMeshCompression(compression);
            written = Write(*mesh, seeds + "/mesh-" + std::to_string(compression) + "-" + std::to_string(variant)) &&
                      written;
            Object::DestroyLocked(mesh);
        }
    Mesh* empty = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    written = Write(*empty, seeds + "/mesh-empty") && written;
    Object::DestroyLocked(empty);
    GetMemoryManager().ReleaseThreadTempAllocator();
    return written ? 0 : 1;
}
