#pragma once
// TerrainCollider (class 154): the collider of a terrain. Its kit shape is a
// height field over the heightmap of its terrain data, placed at the
// transform's position only (a terrain never turns or scales in the kit);
// while playing, each tree whose prototype prefab has a capsule collider gets
// a static capsule actor. The heightmap rebuilds it after each change of
// heights, size or resolution; the terrain data's destruction (flag 256)
// cleans it up. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <vector>

class PhysicsKitShape;
class TerrainData;

class TerrainCollider : public Collider
{
public:
    DECLARE_OBJECT_CLASS(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    TerrainCollider(MemLabelId label, ObjectCreationMode mode);

    // The "OnTerrainChanged" handler and the terrain branch of the raycast
    // texture coordinate.
    static void InitializeClass();

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int mask) override;
    void SetPoseFromTransform() override { UpdatePose(); }
    // The kit shape at identity rotation and the transform's world position.
    void UpdatePose();

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    // Another asset is stored and the shape made again; the same one does nothing.
    void SetTerrainData(PPtr<TerrainData> terrainData);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    const std::vector<PhysicsKitShape*>& GetTreeShapes() const { return m_TreeShapes; }
    // (1 / size.x, 1 / size.y, 1 / size.z) of the heightmap at the last shape.
    const Vector3f& GetInverseTerrainSize() const { return m_InverseTerrainSize; }
    ListNode<Collider>& GetHeightmapNode() { return m_HeightmapNode; }

    // The texture coordinate of a hit point on this terrain.
    Vector2f HitTexCoord(const Vector3f& point) const;

protected:
    ~TerrainCollider() override;

private:
    void CreateTreeColliders();
    void ReleaseTreeColliders();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders;
    ListNode<Collider> m_HeightmapNode;
    std::vector<PhysicsKitShape*> m_TreeShapes;
    Vector3f m_InverseTerrainSize;
};

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
