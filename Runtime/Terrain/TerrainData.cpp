/*
 * Ties a terrain's databases and heightmap into one asset and tells the game objects that use it
 * about changes. Loading runs either the threaded step and then PostLoad, or PostLoad alone, which
 * then does the base-map work itself. Users are held as instance IDs, and NotifyUsers turns them
 * back into objects when it sends. Scripts reach the heights through bounds-checked calls, and
 * other engine code through two registered function pointers.
 */
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <vector>

IMPLEMENT_CLASS_WITH_CALLBACKS(TerrainData, &RegisterTerrainHeightServices, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

namespace
{
// The service passes a plain Object and the cast is unchecked, so the caller must hand in a
// TerrainData.
Vector3f HeightmapSizeOf(Object& terrainData)
{
    return static_cast<TerrainData&>(terrainData).GetHeightmap().GetSize();
}

float InterpolatedHeightOf(Object& terrainData, float u, float v)
{
    return static_cast<TerrainData&>(terrainData).GetHeightmap().GetInterpolatedHeight(u, v);
}
} // namespace

void RegisterTerrainHeightServices()
{
    GetEngineServices().getHeightmapSize = &HeightmapSizeOf;
    GetEngineServices().getInterpolatedHeight = &InterpolatedHeightOf;
}

// The detail database is given the tree database, which must stay declared before it: members are
// constructed in declaration order.
TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(*this), m_TreeDatabase(*this),
      m_DetailDatabase(*this, m_TreeDatabase), m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    // Sent from the destructor's body, while the heightmap and databases still exist: a terrain
    // collider answers by taking its node off the heightmap's list.
    NotifyUsers(kTerrainWillBeDestroyed);
    m_Users.clear();
}

void TerrainData::PostLoad(int mode)
{
    Super::PostLoad(mode);
    m_SplatDatabase.CreateMissingAlphamaps(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    const bool threadedStepRan = (mode & 2) != 0;
    if (threadedStepRan)
        m_DetailDatabase.UpdateDetailPrototypesIfDirty();
    m_TreeDatabase.RefreshPrototypes();
    // Every load completion, changed or not.
    NotifyUsers(kTerrainPrototypesOrLoad);
    m_Heightmap.FinishLoading();
    // After the threaded step the base-map pixels are already computed and only the upload is
    // left; otherwise they are computed here if dirty.
    if (threadedStepRan)
        m_SplatDatabase.UploadBasemap();
    else
        m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::Reset()
{
    Super::Reset();
    m_Heightmap.SetResolution(0);
}

void TerrainData::PostLoadThreaded()
{
    Super::PostLoadThreaded();
    // Only this asset's base-map pixels and details: nothing else sees it yet.
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.PreloadTextureAtlas();
}

void TerrainData::RefreshPrototypes()
{
    m_DetailDatabase.RefreshPrototypes();
    m_TreeDatabase.RefreshPrototypes();
}

// The set holds an object once however often it is added, so a single RemoveUser undoes repeated
// adds.
void TerrainData::AddUser(Orrex::GameObject* user)
{
    m_Users.insert(user != nullptr ? user->GetInstanceID() : 0);
}

// Returns 1 if the object was a user and 0 if it was not.
int TerrainData::RemoveUser(Orrex::GameObject* user)
{
    return (int)m_Users.erase(user != nullptr ? user->GetInstanceID() : 0);
}

bool TerrainData::HasUser(Orrex::GameObject* user) const
{
    return m_Users.count(user != nullptr ? user->GetInstanceID() : 0) != 0;
}

void TerrainData::NotifyUsers(int flags)
{
    // A receiver may stop being a user while it hears the change.
    const std::vector<int> users(m_Users.begin(), m_Users.end());
    for (int id : users)
    {
        // An ID whose object is gone is skipped but stays in the set.
        Orrex::GameObject* gameObject = PPtr<Orrex::GameObject>(id).Dereference();
        if (gameObject != nullptr)
            gameObject->SendMessage(kOnTerrainChanged, MessagePayload::Int(flags));
    }
}

TerrainData* TerrainData::CreateForScript()
{
    TerrainData* data =
        static_cast<TerrainData*>(Object::CreateByClassID(ClassID::TerrainData, 0, kMemTerrain, kCreateObjectDefault));
    data->Reset();
    // 4 & 2 is 0, so PostLoad takes the path for a load without the threaded step.
    data->PostLoad(4);
    return data;
}

bool TerrainData::IsHeightBlockInside(int x, int y, int width, int height, size_t arrayCount) const
{
    // In 64 bits: x + width must not wrap.
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return false;
    // The far edge is exclusive: in a grid 33 wide, x = 30 with width 3 fits and width 4 does not.
    // A block of zero width or height passes too.
    if ((int64_t)x + width > m_Heightmap.GetWidth() || (int64_t)y + height > m_Heightmap.GetHeight())
        return false;
    // Two non-negative ints cannot overflow a 64-bit product. A 3 x 2 block needs at least 6 array
    // elements.
    return (uint64_t)width * (uint64_t)height <= arrayCount;
}

bool TerrainData::GetHeightsChecked(int x, int y, int width, int height, float* out, size_t outCount) const
{
    if (!IsHeightBlockInside(x, y, width, height, outCount))
        return false;
    m_Heightmap.GetHeights(x, y, width, height, out);
    return true;
}

bool TerrainData::SetHeightsChecked(int x, int y, int width, int height, const float* values, size_t valueCount,
                                    bool delay)
{
    if (!IsHeightBlockInside(x, y, width, height, valueCount))
        return false;
    m_Heightmap.SetHeights(x, y, width, height, values, delay);
    // Trees stand on the new ground; the delayed form leaves them for later.
    if (!delay)
        m_TreeDatabase.RecalculateTreePositions();
    return true;
}
