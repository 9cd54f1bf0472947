// Moving the root of a 1,000-transform hierarchy (root, 9 children, 90
// grandchildren, 900 leaves) and reading every leaf's world position. The
// baseline is a plain loop over the same local matrices: world = parent
// world * local in parent-first order, then the leaves' translations, all
// in one flat array. Variants:
//   GetPosition          Transform::SetLocalPosition on the root, then
//                        Transform::GetPosition of each leaf (walks the fathers)
//   LocalToWorldMatrix   the same move, then the cached local-to-world matrix
//                        of each leaf (each invalidated level computed once)
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// 1 root + 9 children + 90 grandchildren + 900 leaves = 1,000 nodes.
const int kChildren = 9;
const int kGrandchildrenEach = 10;
const int kLeavesEach = 10;

// The same tree twice: as engine transforms and as flat arrays. One index names the same node in
// transforms, locals, parents and worlds, and leafIndices lists the leaves in the order of leaves.
struct Hierarchy
{
    std::vector<Transform*> transforms; // parent-first order
    std::vector<Transform*> leaves;
    // The baseline's copy: local matrices, parent indices, world matrices.
    std::vector<Matrix4x4f> locals;
    std::vector<int> parents;
    std::vector<Matrix4x4f> worlds;
    std::vector<int> leafIndices;

    // Appends one node to both copies. The parent must have been added already, or be -1 for the
    // root, which keeps each parent's index below its children's.
    Transform& Add(int parent)
    {
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        Orrex::GameObject& gameObject = CreateGameObject("node", kTransformOnly);
        Transform& transform = *gameObject.GetTransformComponent();
        const int index = int(transforms.size());
        // Every node gets its own offset and turn: node 100 sits at (1, 1, -2), turned 0.1 radians
        // about y. The scale stays 1 because SetTR below takes just a position and a rotation, so
        // another scale would be lost from the baseline's matrices.
        transform.SetLocalTRS(Vector3f(0.01f * index, 1.0f, -0.02f * index),
                              AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.001f * index), Vector3f(1, 1, 1));
        if (parent >= 0)
            transform.SetParent(transforms[parent], 0);
        transforms.push_back(&transform);
        parents.push_back(parent);
        // Read back from the transform after SetParent, so the baseline works on the local values
        // the transform really ended up with.
        Matrix4x4f local;
        local.SetTR(transform.GetLocalPosition(), transform.GetLocalRotation());
        locals.push_back(local);
        return transform;
    }

    Hierarchy()
    {
        // The engine has to be up before Add creates the first game object.
        StartEngineForTests();

        Add(-1);
        for (int c = 0; c < kChildren; ++c)
        {
            // Taken before Add, which puts the node at this index. The order is depth first: the
            // first child is 1, its first grandchild 2, that one's leaves 3 to 12, and the second
            // child 112, after a subtree of 1 + 10 + 100 nodes.
            const int child = int(transforms.size());
            Add(0);
            for (int g = 0; g < kGrandchildrenEach; ++g)
            {
                const int grandchild = int(transforms.size());
                Add(child);
                for (int l = 0; l < kLeavesEach; ++l)
                {
                    leafIndices.push_back(int(transforms.size()));
                    leaves.push_back(&Add(grandchild));
                }
            }
        }
        // Only sized here; Baseline fills every entry anew in each iteration.
        worlds.resize(locals.size());
    }
};

Hierarchy& GetHierarchy()
{
    static Hierarchy hierarchy;
    return hierarchy;
}

// Steps 0 to 20 give distinct positions, then the cycle repeats; step 10 gives (3, 0.5, 1). x
// differs between neighbouring steps, so each iteration really moves the root.
Vector3f RootPosition(int64_t step)
{
    return Vector3f(float(step % 7), 0.5f, float(step % 3));
}

void Baseline(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    int64_t step = 0;
    for (auto _ : state)
    {
        h.locals[0].SetPosition(RootPosition(step++));
        // The root has no parent to multiply by. Its parent index is -1, so the loop below must
        // start at 1; from there on each parent's world matrix is ready before it is needed.
        h.worlds[0] = h.locals[0];
        for (size_t i = 1; i < h.locals.size(); ++i)
            MultiplyMatrices4x4(&h.worlds[h.parents[i]], &h.locals[i], &h.worlds[i]);
        Vector3f sum;
        for (int leaf : h.leafIndices)
            sum += h.worlds[leaf].GetPosition();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(h.leaves.size()));
}

Vector3f PositionByWalkingFathers(const Transform& leaf)
{
    return leaf.GetPosition();
}

Vector3f PositionFromCachedMatrix(const Transform& leaf)
{
    return leaf.GetLocalToWorldMatrix().GetPosition();
}

// The reader is a template argument, so the compiler knows the call's target and can inline it
// into the loop.
template<Vector3f (*ReadPosition)(const Transform&)>
void MoveRootReadLeaves(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    int64_t step = 0;
    for (auto _ : state)
    {
        // The move is inside the timed loop, so whatever it costs the engine to mark the tree as
        // changed counts along with the reads.
        h.transforms[0]->SetLocalPosition(RootPosition(step++));
        Vector3f sum;
        for (const Transform* leaf : h.leaves)
            sum += ReadPosition(*leaf);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(h.leaves.size()));
}

const bool g_Registered = [] {
    const char* const kScenario = "RootMoveLeafPositions";
    benchmark::RegisterBenchmark((std::string(kScenario) + "/baseline").c_str(), &Baseline)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(kScenario) + "/GetPosition").c_str(), &MoveRootReadLeaves<PositionByWalkingFathers>)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(kScenario) + "/LocalToWorldMatrix").c_str(), &MoveRootReadLeaves<PositionFromCachedMatrix>)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
