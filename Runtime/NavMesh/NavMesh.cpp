/*
 * Turns the serialized mesh blob into a tile set and a path query, and takes them down again.
 * PostLoad calls Create, which begins with Destroy, so rebuilding replaces the earlier pair.
 */
#include "Runtime/NavMesh/NavMesh.h"

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

IMPLEMENT_CLASS(NavMesh)
IMPLEMENT_OBJECT_SERIALIZE(NavMesh)

namespace
{
const int kNavMeshQueryNodes = 2048;
}

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_QueryExtents(1.0f, 1.0f, 1.0f), m_MeshData(kMemNavigation), m_TileSet(nullptr),
      m_Query(nullptr)
{
}

NavMesh::~NavMesh()
{
    Destroy();
}

void NavMesh::PostLoad(int mode)
{
    Super::PostLoad(mode);
    Create();
}

// Copies the bytes only; the built mesh stays as it was until Create runs.
void NavMesh::SetMeshData(const uint8_t* bytes, size_t size)
{
    m_MeshData.assign(bytes, bytes + size);
}

void NavMesh::Create()
{
    Destroy();
    if (m_MeshData.empty())
        return;

    m_TileSet = CreateNavMeshTileSet();
    m_Query = CreateNavMeshPathQuery();
    bool built = m_TileSet != nullptr && m_Query != nullptr;
    if (built)
        built = !NavStatusFailed(m_TileSet->LoadFromBlob(m_MeshData.data(), int(m_MeshData.size()), 0));
    if (built)
        built = !NavStatusFailed(m_Query->Init(m_TileSet, kNavMeshQueryNodes));
    // Any failed step ends in Destroy, so a half-built pair is not kept.
    if (!built)
    {
        ErrorString("Creating NavMesh failed");
        Destroy();
        return;
    }

    // The first tile's agent size sets the search box: radius sideways, height vertically.
    const NavMeshTile* tile = m_TileSet->TileInSlot(0);
    if (tile != nullptr && tile->header != nullptr)
        m_QueryExtents = Vector3f(tile->header->agentRadius, tile->header->agentHeight, tile->header->agentRadius);
    else
        m_QueryExtents = Vector3f(1.0f, 1.0f, 1.0f);
}

void NavMesh::Destroy()
{
    // At quit the crowd manager may already be gone.
    if (NavMeshCrowdManager* manager = GetNavMeshCrowdManagerPtr())
    {
        // The crowd has to let go of the tile set before it is freed below.
        if (m_TileSet != nullptr)
            manager->ReleaseNavMesh(m_TileSet);
    }
    DestroyNavMeshTileSet(m_TileSet);
    // Cleared so that a second Destroy, as from the destructor, does not free it again.
    m_TileSet = nullptr;
    DestroyNavMeshPathQuery(m_Query);
    m_Query = nullptr;
}
