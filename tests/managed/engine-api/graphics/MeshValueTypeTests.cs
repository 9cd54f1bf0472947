using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGraphicsTests
{
    // BoneWeight's hash and equalities, and CombineInstance's fields.
    public class MeshValueTypeTests
    {
        static BoneWeight Weight(float weight0, int boneIndex2)
        {
            BoneWeight weight = new BoneWeight();
            weight.weight0 = weight0;
            weight.weight1 = 0.25f;
            weight.boneIndex0 = 3;
            weight.boneIndex2 = boneIndex2;
            return weight;
        }

        [Test]
        public static void EqualsIsExactWhereTheOperatorHasTheVectorTolerance()
        {
            BoneWeight a = Weight(0.5f, 1), b = Weight(0.5f + 1e-7f, 1);
            Assert.IsTrue(a.weight0 != b.weight0, "the weights differ");
            Assert.IsFalse(a.Equals(b), "Equals compares exactly");
            Assert.IsTrue(a == b, "== within the Vector4 tolerance");
            Assert.IsFalse(a != b, "!= is its negation");
            Assert.IsTrue(a.Equals(Weight(0.5f, 1)), "equal values");

            BoneWeight otherBone = Weight(0.5f, 2);
            Assert.IsFalse(a.Equals(otherBone), "another bone index");
            Assert.IsFalse(a == otherBone, "is not equal either way");
            Assert.IsTrue(a != otherBone, "!=");
            Assert.IsFalse(a.Equals(new Vector4(0.5f, 0.25f, 0f, 0f)), "a boxed Vector4 is no BoneWeight");
            Assert.IsFalse(a.Equals(null), "nor is null");
        }

        [Test]
        public static void TheHashMixesTheFieldsBitPatterns()
        {
            var cases = new[] {
                new { what = "all zero", weight = new BoneWeight(), hash = 0 },
                new { what = "boneIndex2 -4", weight = Weight(0f, -4), hash = 3 ^ (-4 >> 2) ^ (0x3E800000 << 4) },
                new { what = "weight0 1", weight = Weight(1f, 0), hash = 3 ^ (0x3F800000 << 5) ^ (0x3E800000 << 4) },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.hash, c.weight.GetHashCode(), c.what);
            BoneWeight only = new BoneWeight();
            only.boneIndex2 = -4;
            Assert.AreEqual(-1, only.GetHashCode(), "boneIndex2 -4 alone");
            BoneWeight negativeZero = new BoneWeight();
            negativeZero.weight3 = -0f;
            Assert.AreEqual(unchecked((int)0x80000000) >> 3, negativeZero.GetHashCode(), "-0 hashes by its bits");
        }

        [Test]
        public static void CombineInstanceHoldsItsMatrixWhole()
        {
            Matrix4x4 matrix = new Matrix4x4();
            for (int i = 0; i < 16; i++)
                matrix[i] = i + 0.5f;
            CombineInstance piece = new CombineInstance();
            piece.transform = matrix;
            piece.subMeshIndex = 3;
            Matrix4x4 read = piece.transform;
            for (int i = 0; i < 16; i++)
                Assert.AreEqual(i + 0.5f, read[i], "element " + i);
            Assert.AreEqual(3, piece.subMeshIndex, "subMeshIndex");
            Assert.IsTrue(piece.mesh == null, "no mesh");
        }
    }
}
