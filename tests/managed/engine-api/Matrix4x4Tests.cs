using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class Matrix4x4Tests
    {
        private static Matrix4x4 Sequence()
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; i++)
                m[i] = i + 1;
            return m;
        }

        [Test]
        public static void IndexersAddressStorageOrder()
        {
            Matrix4x4 m = Sequence();
            Assert.AreEqual(1f, m.m00);
            Assert.AreEqual(2f, m.m10);
            Assert.AreEqual(5f, m.m01);
            Assert.AreEqual(m.m12, m[1, 2]);
            Assert.AreEqual(10f, m[1, 2]);
            Assert.AreEqual(m.m01, m[4, 0]); // only the combined index is checked
            IndexOutOfRangeException e = Assert.Throws<IndexOutOfRangeException>(delegate { float unused = m[16]; });
            Assert.AreEqual("Invalid matrix index!", e.Message);
            Assert.Throws<IndexOutOfRangeException>(delegate { float unused = m[-1]; });
            Assert.Throws<IndexOutOfRangeException>(delegate { float unused = m[0, 4]; });

            Assert.AreEqual(new Vector4(5f, 6f, 7f, 8f), m.GetColumn(1));
            Assert.AreEqual(new Vector4(2f, 6f, 10f, 14f), m.GetRow(1));
            m.SetRow(3, new Vector4(-1f, -2f, -3f, -4f));
            Assert.AreEqual(-3f, m.m32);
            m.SetColumn(0, new Vector4(9f, 9f, 9f, 9f));
            Assert.AreEqual(9f, m.m30);
        }

        [Test]
        public static void SingularMatricesInvertToZero()
        {
            Matrix4x4 singular = Sequence();
            singular.SetRow(3, Vector4.zero);
            Matrix4x4 inverse = singular.inverse;
            for (int i = 0; i < 16; i++)
                Assert.AreEqual(0f, inverse[i]);
            Matrix4x4 dest = Matrix4x4.identity;
            Assert.IsFalse(Matrix4x4.Invert(singular, out dest), "Invert");
            Assert.AreEqual(Matrix4x4.zero, dest);
            Assert.AreEqual(Matrix4x4.zero, Matrix4x4.Inverse(Matrix4x4.zero));

            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.Euler(10f, 20f, 30f), new Vector3(2f, 2f, 2f));
            Assert.IsTrue(Matrix4x4.Invert(trs, out dest), "a TRS matrix inverts");
            Assert.IsTrue(trs * dest == Matrix4x4.identity, "m * m^-1");
            Assert.IsTrue((trs * dest).isIdentity, "isIdentity of m * m^-1");
            Assert.AreEqual(Matrix4x4.Transpose(trs), trs.transpose);
            Assert.AreEqual(trs.m12, trs.transpose.m21);
        }

        [Test]
        public static void ComparisonIsPerColumnWithTheVectorTolerance()
        {
            Matrix4x4 nearly = Matrix4x4.identity;
            nearly.m23 = 0.000001f;
            Assert.IsTrue(Matrix4x4.identity == nearly, "==");
            Assert.IsFalse(Matrix4x4.identity != nearly, "!=");
            Assert.IsFalse(Matrix4x4.identity.Equals(nearly), "Equals is exact");
            Assert.IsTrue(Matrix4x4.identity.Equals(Matrix4x4.identity), "Equals");
            Assert.IsTrue(nearly.isIdentity, "within 1e-5");
            nearly.m23 = 0.0001f;
            Assert.IsFalse(nearly == Matrix4x4.identity, "outside the tolerance");
            Assert.IsFalse(nearly.isIdentity, "isIdentity");

            Matrix4x4 m = Sequence();
            int expected = m.GetColumn(0).GetHashCode() ^ (m.GetColumn(1).GetHashCode() << 2) ^ (m.GetColumn(2).GetHashCode() >> 2)
                ^ (m.GetColumn(3).GetHashCode() >> 1);
            Assert.AreEqual(expected, m.GetHashCode());
        }

        [Test]
        public static void TransformsAndProjections()
        {
            Assert.AreEqual(new Vector4(2f, 3f, 4f, 1f), Matrix4x4.Scale(new Vector3(2f, 3f, 4f)) * new Vector4(1f, 1f, 1f, 1f));
            Matrix4x4 flat = Matrix4x4.identity;
            flat.m33 = 0f;
            Vector3 projected = flat.MultiplyPoint(new Vector3(1f, 2f, 3f));
            Assert.IsTrue(float.IsInfinity(projected.x), "a zero w divides to infinity");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), flat.MultiplyPoint3x4(new Vector3(1f, 2f, 3f)));

            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(5f, 0f, 0f), Quaternion.AngleAxis(90f, Vector3.up), new Vector3(2f, 1f, 1f));
            MathAssert.Near(new Vector3(5f, 0f, -2f), trs.MultiplyPoint(Vector3.right), 1e-5f, "scaled, turned, moved");
            MathAssert.Near(new Vector3(5f, 0f, -2f), trs.MultiplyPoint3x4(Vector3.right), 1e-5f, "3x4");
            MathAssert.Near(new Vector3(0f, 0f, -2f), trs.MultiplyVector(Vector3.right), 1e-5f, "no translation");
            Matrix4x4 set = Matrix4x4.identity;
            set.SetTRS(new Vector3(5f, 0f, 0f), Quaternion.AngleAxis(90f, Vector3.up), new Vector3(2f, 1f, 1f));
            Assert.AreEqual(trs, set);

            Matrix4x4 ortho = Matrix4x4.Ortho(0f, 640f, 0f, 480f, -1f, 1f);
            MathAssert.Near(new Vector3(1f, 1f, 0f), ortho.MultiplyPoint(new Vector3(640f, 480f, 0f)), 1e-6f, "ortho corner");
            Matrix4x4 perspective = Matrix4x4.Perspective(90f, 2f, 1f, 101f);
            MathAssert.Near(1f, perspective.m11, 1e-6f, "cot(45)");
            MathAssert.Near(0.5f, perspective.m00, 1e-6f, "over the aspect");
            Assert.AreEqual(-1f, perspective.m32);
            Assert.AreEqual(0f, perspective.m33);
            MathAssert.Near(-1f, perspective.MultiplyPoint(new Vector3(0f, 0f, -1f)).z, 1e-6f, "near plane");

            Matrix4x4 product = Sequence() * Matrix4x4.identity;
            Assert.AreEqual(Sequence(), product);
            Assert.AreEqual((Sequence() * Sequence()).m12, 2f * 9f + 6f * 10f + 10f * 11f + 14f * 12f);
        }

        [Test]
        public static void TextIsRowByRow()
        {
            Matrix4x4 m = Sequence();
            Assert.AreEqual("1.00000\t5.00000\t9.00000\t13.00000\n2.00000\t6.00000\t10.00000\t14.00000\n"
                + "3.00000\t7.00000\t11.00000\t15.00000\n4.00000\t8.00000\t12.00000\t16.00000\n", m.ToString());
            Assert.AreEqual("1\t5\t9\t13\n2\t6\t10\t14\n3\t7\t11\t15\n4\t8\t12\t16\n", m.ToString("F0"));
        }
    }
}
