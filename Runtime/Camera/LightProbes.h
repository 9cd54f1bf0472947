#pragma once
// LightProbes (class 197): a scene's baked light probes. Each probe is a
// position with 27 SH coefficients (coefficient k of channel c at 3k + c); a
// tetrahedral subdivision of the probes, extended beyond their hull by outer
// cells swept along per-probe hull rays, finds the probes around any position
// and their weights. A renderer keeps the cell its last query ended in, so a
// still object costs one weight evaluation. Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Renderer;

constexpr int kLightProbeCoefficientCount = 27;

// The 27 coefficients of one probe, stored under the element name
// "LightmapData".
struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount];

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LightmapData"; }
};

template<>
struct TransferRawCopy<LightProbeCoefficients>
{
    static constexpr bool value = true;
};

// Three rows of four columns, kept column by column (row r, column c at
// 3c + r) and stored row by row as "e00" ... "e23".
struct Matrix3x4f
{
    float m_Data[12];

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Matrix3x4f"; }
};

// One cell. Inner cells have four probe corners; an outer cell (indices[3]
// negative) is the hull triangle of its first three corners swept outwards,
// solved as a cubic for -1 and a quadratic for any other negative value.
// neighbors[i] lies across the face opposite corner i; an outer cell's
// neighbors[3] is the inner cell across its hull face.
struct Tetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4];
    // Inner: the inverse of the columns (P0 - P3, P1 - P3, P2 - P3) in the
    // first three columns. Outer: row r of (x, y, z, 1) is the sweep
    // polynomial's r-th coefficient at that position.
    Matrix3x4f matrix;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Tetrahedron"; }
};

class LightProbes : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    LightProbes(MemLabelId label, ObjectCreationMode mode);

    // Checks the stored data once: an ill-formed asset logs one error and
    // then answers as an asset without cells.
    void PostLoad(int mode) override;

    // The SH lighting at position: out (27 floats) is zeroed, then summed
    // from the cell the walk ends in. cellIndex is the walk's start and its
    // end (-1 without cells); outside [0, cell count) the renderer's cached
    // cell is the start. The renderer's cache takes the end cell.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int& cellIndex,
                                   Vector4f& weights) const;
    // Walks from cellIndex (outside the array: 0) to the cell holding the
    // position, at most one step per cell. Ends outside the array on a
    // neighbour index that leaves it.
    void FindTetrahedron(const Vector3f& position, int& cellIndex, Vector4f& weights) const;
    void GetTetrahedronWeights(int cellIndex, const Vector3f& position, Vector4f& weights) const;
    // Adds the weighted coefficients of the cell's probes to out.
    void InterpolateCoefficients(int cellIndex, const Vector4f& weights, float* out) const;
    // Replaces the coefficients: floatCount must be 27 per probe, else the
    // error is logged and nothing changes.
    void SetCoefficients(const float* data, int floatCount);

    // Replaces the stored arrays and checks them as a load does.
    void SetBakedData(const dynamic_array<Vector3f>& positions, const dynamic_array<LightProbeCoefficients>& coefficients,
                      const dynamic_array<Tetrahedron>& tetrahedra, const dynamic_array<Vector3f>& hullRays);
    // The first problem of the stored data, or null; an ill-formed asset is
    // marked and logs "Light probes '%s' are ill-formed (%s); they are ignored".
    const char* Validate();
    bool IsIllFormed() const { return m_IllFormed; }

    int GetProbeCount() const { return static_cast<int>(m_BakedPositions.size()); }
    // 0 for an ill-formed asset.
    int GetCellCount() const { return m_IllFormed ? 0 : static_cast<int>(m_Tetrahedra.size()); }
    const dynamic_array<Vector3f>& GetPositions() const { return m_BakedPositions; }
    const dynamic_array<LightProbeCoefficients>& GetCoefficients() const { return m_BakedCoefficients; }
    const dynamic_array<Tetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }
    const dynamic_array<Vector3f>& GetHullRays() const { return m_HullRays; }

protected:
    ~LightProbes() override;

private:
    void InnerCellWeights(const Tetrahedron& cell, const Vector3f& position, Vector4f& weights) const;
    void OuterCellWeights(const Tetrahedron& cell, const Vector3f& position, Vector4f& weights) const;

    dynamic_array<Vector3f> m_BakedPositions;
    dynamic_array<LightProbeCoefficients> m_BakedCoefficients;
    dynamic_array<Tetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays;
    bool m_IllFormed;
};

// The lightmap settings' probe asset, or null.
LightProbes* GetCurrentLightProbes();
// GetInterpolatedLightProbe starting from no particular cell.
void GetLightProbeCoefficients(const LightProbes& probes, const Vector3f& position, Renderer* renderer, float* out);

// The solutions of the outer cells' sweep polynomials, open for tests.
double SolveSweepCubic(double a, double b, double c);
float SolveSweepQuadratic(float a, float b, float c);

template<class TransferFunction>
void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[kLightProbeCoefficientCount] = {
        "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
        "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        transfer.Transfer(sh[i], kNames[i]);
}

template<class TransferFunction>
void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row][column]);
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    transfer.Transfer(matrix, "matrix");
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BakedPositions, "bakedPositions", 1);
    transfer.Transfer(m_BakedCoefficients, "bakedCoefficients");
    transfer.Transfer(m_Tetrahedra, "tetrahedra", 1);
    transfer.Transfer(m_HullRays, "hullRays", 1);
}
