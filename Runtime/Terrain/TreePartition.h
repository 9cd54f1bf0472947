#pragma once
// The trees of one terrain in a two-way partition of its area, so that the
// tree renderer culls groups of trees at once and draws a far leaf as one
// batch of billboards. Leaves hold copies of their trees. Main thread only.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <vector>

class Mesh;

// Where the trees of a terrain stand: its prototypes, world position and
// size. An instance's world position is position * size + terrain position.
struct TreeSpace
{
    const std::vector<TreeDatabase::Prototype*>* prototypes = nullptr;
    Vector3f position;
    Vector3f size;

    Vector3f WorldPosition(const TreeInstance& instance) const
    {
        return Vector3f(instance.position.x * size.x + position.x, instance.position.y * size.y + position.y,
                        instance.position.z * size.z + position.z);
    }
    // The prototype of an instance when its index is in range and its mesh
    // resolves; null otherwise, and the tree is left out everywhere.
    const TreeDatabase::Prototype* UsablePrototype(const TreeInstance& instance) const;
    // The prototype's mesh bounds scaled by the tree's width and height
    // scales at its world position; false for an unusable prototype.
    bool TreeBox(const TreeInstance& instance, AABB& box) const;
};

// Batches hold at most this many trees per mesh: four vertices a tree and
// 16-bit indices.
constexpr int kMaxTreesPerBillboardMesh = 16384;

class TreePartitionNode
{
public:
    static constexpr int kLeafLimit = 500;

    TreePartitionNode() = default;
    // Only through Destroy.
    ~TreePartitionNode() = default;
    TreePartitionNode(const TreePartitionNode&) = delete;
    TreePartitionNode& operator=(const TreePartitionNode&) = delete;

    // A new root holding copies of all instances, split until every leaf has
    // at most leafLimit trees (more only when they all stand at one spot).
    static TreePartitionNode* Build(const std::vector<TreeInstance>& instances, const TreeSpace& space,
                                    int leafLimit = kLeafLimit);
    // Adds one tree below node; false when the leaf it reaches already holds
    // 2 * leafLimit trees (the caller rebuilds).
    static bool Insert(TreePartitionNode* node, const TreeInstance& instance, const TreeSpace& space,
                       int leafLimit = kLeafLimit);
    // Destroys the batch meshes and the subtree; null does nothing.
    static void Destroy(TreePartitionNode* node);
    // Destroys the batch meshes of this node and marks it released.
    void ReleaseBillboards();

    bool IsLeaf() const { return left == nullptr; }

    std::vector<TreeInstance> instances;
    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The leaf's batch: one mesh per kMaxTreesPerBillboardMesh trees, owned.
    std::vector<Mesh*> billboardMeshes;
    // The direction the batch indices were last ordered for; -1 forces it.
    int sortedDirection = 0;
    int currentDirection = 0;
    // 1 in the current frame's batches, -1 during a traversal, 0 released.
    int inUse = 0;
    Plane plane;
    // Left is on the positive side of the plane, right on the negative.
    TreePartitionNode* left = nullptr;
    TreePartitionNode* right = nullptr;

private:
    void Split(const TreeSpace& space, int leafLimit);
    void RecomputeBounds(const TreeSpace& space);
};
