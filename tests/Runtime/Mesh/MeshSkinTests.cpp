/*
 * Tests the bone weights of a mesh and what is derived from them: the one- and two-bone forms, the
 * highest bone index and the box of each bone. The derived data is built from the current skin
 * when asked for and then kept, so the tests compare pointers and stale values to see when it is
 * reused and when it is built again. Positions come from the shared quad, and the bone boxes also
 * need bind poses.
 */
#include "MeshTestContext.h"

#include "Support/LogCapture.h"

namespace
{
class MeshSkinTest : public MeshTest
{
};

// Sets three of the four slots; the last keeps what a new BoneInfluence holds.
BoneInfluence Influence(float w0, float w1, float w2, int b0, int b1, int b2)
{
    BoneInfluence influence;
    influence.weight[0] = w0;
    influence.weight[1] = w1;
    influence.weight[2] = w2;
    influence.boneIndex[0] = b0;
    influence.boneIndex[1] = b1;
    influence.boneIndex[2] = b2;
    return influence;
}
} // namespace

TEST_F(MeshSkinTest, BoneWeightsNeedOnePerVertex)
{
    Mesh& mesh = NewQuad();
    const BoneInfluence skin[4] = {};
    LogCapture log;
    EXPECT_FALSE(mesh.SetBoneWeights(skin, 3));
    EXPECT_EQ("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
              "array.",
              log.Entries().at(0).message);
    EXPECT_TRUE(mesh.GetSkin().empty());
    EXPECT_TRUE(mesh.SetBoneWeights(skin, 4));
    EXPECT_EQ(4u, mesh.GetSkin().size());
    // Null with a count of 0 removes the skin and succeeds, although the mesh still has four
    // vertices.
    EXPECT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh.GetSkin().empty());
    EXPECT_EQ(nullptr, mesh.GetSkinForBonesPerVertex(4));
    EXPECT_EQ(0, mesh.GetMaxBoneIndex());
}

TEST_F(MeshSkinTest, CachesHoldOneAndTwoBoneFormsUntilTheSkinChanges)
{
    Mesh& mesh = NewQuad();
    const BoneInfluence skin[4] = {Influence(0.6f, 0.2f, 0.2f, 3, 1, 2), Influence(1, 0, 0, 0, 0, 0),
                                   Influence(0.5f, 0.5f, 0, 1, 7, 0), Influence(1, 0, 0, 2, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
    const BoneInfluence2* two = (const BoneInfluence2*)mesh.GetSkinForBonesPerVertex(2);
    ASSERT_NE(nullptr, two);
    // The two kept weights are scaled to sum to 1: 0.6 / (0.6 + 0.2) = 0.75 and 0.2 / 0.8 = 0.25.
    EXPECT_FLOAT_EQ(0.75f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[0].weight[1]);
    EXPECT_EQ(3, two[0].boneIndex[0]);
    EXPECT_EQ(1, two[0].boneIndex[1]);
    const int32_t* one = (const int32_t*)mesh.GetSkinForBonesPerVertex(1);
    // The one-bone form is a bare bone index for each vertex. Vertex 2 has equal weights for bones
    // 1 and 7 and takes the first, 1.
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), std::vector<int32_t>(one, one + 4));
    // The four-bone form is the skin itself, not a copy.
    EXPECT_EQ(mesh.GetSkin().data(), mesh.GetSkinForBonesPerVertex(4));
    EXPECT_EQ(nullptr, mesh.GetSkinForBonesPerVertex(3));
    // Building the one-bone form in between has not replaced the two-bone one.
    EXPECT_EQ(two, mesh.GetSkinForBonesPerVertex(2));
    // Every slot counts, weighted or not.
    EXPECT_EQ(7, mesh.GetMaxBoneIndex());

    const BoneInfluence other[4] = {Influence(1, 0, 0, 9, 0, 0), {}, {}, {}};
    mesh.SetBoneWeights(other, 4);
    // 9 instead of the earlier 3: the new skin discarded the cached form.
    EXPECT_EQ(9, ((const int32_t*)mesh.GetSkinForBonesPerVertex(1))[0]);
    EXPECT_EQ(9, mesh.GetMaxBoneIndex());
}

TEST_F(MeshSkinTest, BoneBoundsAreInBoneSpaceAndSkipBonesWithoutAPose)
{
    Mesh& mesh = NewQuad();
    // Vertex 3 names bone -1 and vertex 2 bone 5: neither has a bind pose.
    const BoneInfluence skin[4] = {Influence(1, 0, 0, 0, 0, 0), Influence(0.5f, 0.5f, 0, 0, 1, 0),
                                   Influence(1, 0, 0, 5, 0, 0), Influence(1, 0, 0, -1, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    mesh.SetBindposes(poses, 2);
    const dynamic_array<BoundsMinMax>& bounds = mesh.GetBoneBounds();
    ASSERT_EQ(2u, bounds.size());
    EXPECT_EQ(Vector3f(-1, -1, 0), bounds[0].m_Min);
    // Vertex 2 at y = 1 also names bone 0 in its unused slots, but with weight 0. The top of the
    // box stays at y = -1, so slots without weight do not widen it.
    EXPECT_EQ(Vector3f(1, -1, 0), bounds[0].m_Max);
    // Only vertex 1 at (1, -1, 0) is weighted to bone 1, and its pose moves it by 10 to x = 11.
    EXPECT_EQ(Vector3f(11, -1, 0), bounds[1].m_Min);
    EXPECT_EQ(Vector3f(11, -1, 0), bounds[1].m_Max);

    // New bind poses of the same count keep the cached boxes; another count
    // builds them again.
    poses[1].SetIdentity();
    mesh.SetBindposes(poses, 2);
    // A rebuilt box would give x = 1 under the identity pose.
    EXPECT_EQ(Vector3f(11, -1, 0), mesh.GetBoneBounds()[1].m_Max);
    mesh.SetBindposes(poses, 1);
    EXPECT_EQ(1u, mesh.GetBoneBounds().size());
}
