#pragma once
// The per-camera choice of levels of detail over compact records, one per
// registered, enabled LOD group: a cull reads only these, never the groups
// or their transforms. Index 0 of every array is reserved and never
// selected, so a disabled group (index 0) hides its renderers. One instance
// per process, made when the LODGroup class initialises. Main thread only.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class LODGroup;
struct CullingParameters;

struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr;       // beyond the largest switch distance no level shows
    float switchDistances[8];   // level i: world size / its screen-relative height
    int32_t lodCount;           // at most 8
    float fadeDistance;         // width of the cross-fade band; 0 none
    LODGroup* group;
};

class LODSelectionManager
{
public:
    LODSelectionManager();

    // The selected levels (bit i level i) of every record for the camera's
    // parameters, valid until the next call; the fades are kept beside them.
    const uint8_t* ComputeLODMasks(const CullingParameters& parameters);
    // [Range: 0..0.999] The cross-fade of a renderer listed in the levels of
    // rendererMask; 0.999 when it is not fading.
    float GetLODFade(int index, uint32_t rendererMask) const;

    // Appends a record; the group's index is set before the record is filled.
    void AddGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last record moves into the group's place; the group's index is -1.
    void RemoveGroup(LODGroup& group);
    void UpdateGroupRecord(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void SetWorldReferencePoint(int index, const Vector3f& point) { m_Records[index].worldReferencePoint = point; }

    // The quality level's "lodBias" (larger keeps finer levels longer) and
    // "maximumLODLevel" (finer levels are never selected).
    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }

    // Records including the reserved one.
    int GetRecordCount() const { return int(m_Records.size()); }
    const LODGroupRecord& GetRecord(int index) const { return m_Records[index]; }
    uint8_t GetSelectedMask(int index) const { return m_SelectedLODs[index]; }
    float GetFadeValue(int index) const { return m_FadeValues[index]; }

private:
    dynamic_array<uint8_t> m_SelectedLODs;
    dynamic_array<float> m_FadeValues;
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias;
    int32_t m_MaximumLODLevel;
};

// Null before the LODGroup class initialises and after its clean-up.
LODSelectionManager* GetLODSelectionManagerPtr();
LODSelectionManager& GetLODSelectionManager();
// The LODGroup class's initialisation and clean-up.
void CreateLODSelectionManager();
void DestroyLODSelectionManager();
