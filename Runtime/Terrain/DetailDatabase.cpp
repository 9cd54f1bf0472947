#include "Runtime/Terrain/DetailDatabase.h"

DetailDatabase::DetailDatabase(TerrainData& owner, TreeDatabase& trees)
    : m_Owner(owner), m_TreeDatabase(trees), m_PatchCount(0), m_PatchSamples(8),
      m_WavingGrassTint(0.7f, 0.6f, 0.5f, 0.0f), m_WavingGrassStrength(0.5f), m_WavingGrassAmount(0.5f),
      m_WavingGrassSpeed(0.5f)
{
}
