#pragma once
// Skin records of a mesh: stand-alone, so skinning code names them without
// the mesh.

#include <cstdint>

// A vertex's four bone weights and the bones they name. Its 32 bytes are the
// stored form: skins are read as raw bytes.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    BoneInfluence() : weight{0, 0, 0, 0}, boneIndex{0, 0, 0, 0} {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
    static const char* GetTypeString() { return "BoneInfluence"; }
};
static_assert(sizeof(BoneInfluence) == 32, "BoneInfluence is read and written as its 32 stored bytes");

// The two strongest influences of a vertex, weights renormalised to 1.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
