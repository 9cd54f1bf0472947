#pragma once
// The compressed form of a mesh, stored as m_CompressedMesh: positions,
// texture coordinates, normals, tangents, colours, skin and indices
// quantised and packed into PackedBitVectors. It exists only during a mesh
// transfer: filled by Compress when writing, by reading when reading, then
// expanded into the mesh by Decompress. Runs on the thread of the transfer.

#include "Runtime/Mesh/PackedBitVector.h"

class Mesh;

class CompressedMesh
{
public:
    // Fills this (freshly constructed) record from the mesh. Levels 1, 2 and
    // 3 pack alike; any other level packs floats at width 0.
    void Compress(Mesh& mesh, int level);
    // Rebuilds the mesh's index buffer, vertex data, skin and (when stored)
    // bind poses. Counts that do not fit together are refused with an error
    // naming the mesh, which is then left empty (one empty submesh); false.
    bool Decompress(Mesh& mesh) const;

    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_BindPoses;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    PackedBitVectorInt m_Colors;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
    static const char* GetTypeString() { return "CompressedMesh"; }
};
