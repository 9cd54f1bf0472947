#pragma once
// TerrainData (class 156): the asset a terrain is made of — its heightmap,
// splat, tree and detail databases — shared by every component that draws
// or collides the terrain. Those components' game objects register as users
// and hear every change as "OnTerrainChanged" with a TerrainChangedFlags
// word. PostLoadThreaded runs on the preload thread, everything else on the
// main thread.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Heightmap/Heightmap.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <set>
#include <string>

class TerrainData : public NamedObject, public HeightmapOwner
{
public:
    DECLARE_OBJECT_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    TerrainData(MemLabelId label, ObjectCreationMode mode);

    // Mode bit 2: the preload thread's step already ran.
    void PostLoad(int mode) override;
    void PostLoadThreaded() override;
    // The defaults include the flat 33 x 33 heightmap, so that a new terrain
    // data is consistent before anything sets its heights.
    void Reset() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // Users are game objects, kept by instance ID (0 for none).
    void AddUser(Orrex::GameObject* user);
    int RemoveUser(Orrex::GameObject* user);
    bool HasUser(Orrex::GameObject* user) const;
    const std::set<int>& GetUsers() const { return m_Users; }
    // "OnTerrainChanged" with the flags to every user that exists, in
    // instance-ID order, over a copy of the set.
    void NotifyUsers(int flags) override;
    std::string GetOwnerName() const override { return GetName(); }

    // The run-time creation of a script's new TerrainData: reset, a 33 x 33
    // heightmap and the main-thread load step of mode 4.
    static TerrainData* CreateForScript();

    // Detail prototypes, then tree prototypes ("RefreshPrototypes").
    void RefreshPrototypes();

    // The script-facing height block operations (the trees re-placed after
    // an undelayed write); false, nothing written or
    // read, for a block outside the grid or an array shorter than the block.
    bool GetHeightsChecked(int x, int y, int width, int height, float* out, size_t outCount) const;
    bool SetHeightsChecked(int x, int y, int width, int height, const float* values, size_t valueCount, bool delay);

protected:
    ~TerrainData() override;

private:
    bool IsHeightBlockInside(int x, int y, int width, int height, size_t arrayCount) const;

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users;
};

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", 1);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", 1);
    transfer.Transfer(m_Heightmap, "m_Heightmap", 1);
}

// The entries of EngineServices that read a terrain data's heights.
void RegisterTerrainHeightServices();
