/*
 * Divides a list of trees by vertical planes into a binary tree and keeps for each node a box
 * around the trees below it. Build copies the list into the root, and Split hands the trees down
 * until a leaf is small enough, so after a split they sit in the leaves alone. Insert follows the
 * stored planes with the side test Split used, and reports a full leaf instead of splitting it.
 * TreeBox supplies the boxes; a tree without a usable prototype adds none.
 */
#include "Runtime/Terrain/TreePartition.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"

#include <cmath>

const TreeDatabase::Prototype* TreeSpace::UsablePrototype(const TreeInstance& instance) const
{
    if (prototypes == nullptr || instance.index < 0 || instance.index >= (int)prototypes->size())
        return nullptr;
    const TreeDatabase::Prototype* prototype = (*prototypes)[instance.index];
    return prototype != nullptr && prototype->mesh.Dereference() != nullptr ? prototype : nullptr;
}

bool TreeSpace::TreeBox(const TreeInstance& instance, AABB& box) const
{
    const TreeDatabase::Prototype* prototype = UsablePrototype(instance);
    if (prototype == nullptr)
        return false;
    const Vector3f s(instance.widthScale, instance.heightScale, instance.widthScale);
    const Vector3f w = WorldPosition(instance);
    const Vector3f a = prototype->bounds.GetMin(), b = prototype->bounds.GetMax();
    const Vector3f p(w.x + s.x * a.x, w.y + s.y * a.y, w.z + s.z * a.z);
    const Vector3f q(w.x + s.x * b.x, w.y + s.y * b.y, w.z + s.z * b.z);
    // Starting at one corner and growing to the other sorts the corners on each axis, so a
    // negative scale still gives a valid box.
    box = AABB(p, Vector3f(0.0f, 0.0f, 0.0f));
    box.Encapsulate(q);
    return true;
}

namespace
{
void GrowByTreeBox(AABB& bounds, const TreeInstance& instance, const TreeSpace& space)
{
    AABB box;
    if (!space.TreeBox(instance, box))
        return;
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}
} // namespace

void TreePartitionNode::RecomputeBounds(const TreeSpace& space)
{
    // The seed is a tree's own position, since a start at the origin would stretch the box to a
    // place without trees.
    bounds = AABB(instances.empty() ? space.position : space.WorldPosition(instances[0]), Vector3f(0.0f, 0.0f, 0.0f));
    for (const TreeInstance& instance : instances)
        GrowByTreeBox(bounds, instance, space);
}

void TreePartitionNode::Split(const TreeSpace& space, int leafLimit)
{
    RecomputeBounds(space);
    if ((int)instances.size() <= leafLimit)
        return;
    // The cut goes through the middle of the positions, not of the mesh boxes. With trees at x = 0
    // and x = 10 and equal z the centre is 5, the distances are -5 and 5, and the second tree goes
    // left.
    AABB points(space.WorldPosition(instances[0]), Vector3f(0.0f, 0.0f, 0.0f));
    for (const TreeInstance& instance : instances)
        points.Encapsulate(space.WorldPosition(instance));
    const Vector3f extent = points.m_Extent;
    // All trees at one spot: no plane separates them.
    if (std::fabs(extent.x) < 1e-6f && std::fabs(extent.z) < 1e-6f)
        return;
    const Vector3f normal = extent.x > extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    plane = Plane(normal, -Dot(normal, points.m_Center));
    std::vector<TreeInstance> positive, negative;
    for (const TreeInstance& instance : instances)
        (plane.GetDistanceToPoint(space.WorldPosition(instance)) > 0.0f ? positive : negative).push_back(instance);
    // Rounding can put every tree on one side. The node then stays a leaf, its list still whole
    // because the trees were copied out.
    if (positive.empty() || negative.empty())
        return;
    instances.clear();
    instances.shrink_to_fit();
    left = ORREX_NEW(TreePartitionNode, kMemTerrain)();
    right = ORREX_NEW(TreePartitionNode, kMemTerrain)();
    left->instances.swap(positive);
    right->instances.swap(negative);
    left->Split(space, leafLimit);
    right->Split(space, leafLimit);
}

TreePartitionNode* TreePartitionNode::Build(const std::vector<TreeInstance>& instances, const TreeSpace& space,
                                            int leafLimit)
{
    TreePartitionNode* root = ORREX_NEW(TreePartitionNode, kMemTerrain)();
    root->instances = instances;
    root->Split(space, leafLimit);
    return root;
}

bool TreePartitionNode::Insert(TreePartitionNode* node, const TreeInstance& instance, const TreeSpace& space,
                               int leafLimit)
{
    const Vector3f w = space.WorldPosition(instance);
    while (node != nullptr)
    {
        // Boxes grow on the way down, before it is known whether the leaf has room, so they stay
        // enlarged after a false result.
        GrowByTreeBox(node->bounds, instance, space);
        if (!node->IsLeaf())
        {
            node = node->plane.GetDistanceToPoint(w) > 0.0f ? node->left : node->right;
            continue;
        }
        node->sortedDirection = -1;
        if (node->inUse == 1)
            node->ReleaseBillboards();
        // A root built from an empty list has its box at the terrain position; recomputing moves
        // the box to the new tree.
        if (node->instances.empty())
        {
            node->instances.push_back(instance);
            node->RecomputeBounds(space);
        }
        else if ((int)node->instances.size() >= 2 * leafLimit)
            return false;
        else
            node->instances.push_back(instance);
        return true;
    }
    return false;
}

void TreePartitionNode::ReleaseBillboards()
{
    for (Mesh* mesh : billboardMeshes)
        Object::Destroy(mesh);
    billboardMeshes.clear();
    inUse = 0;
}

void TreePartitionNode::Destroy(TreePartitionNode* node)
{
    if (node == nullptr)
        return;
    node->ReleaseBillboards();
    Destroy(node->left);
    Destroy(node->right);
    ORREX_DELETE(node, kMemTerrain);
}
