using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGraphicsTests
{
    // Frustum planes and the box test from script.
    public class GeometryUtilityTests
    {
        static void Near(float expected, float actual, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) < 1e-5f, what + ": " + actual + ", expected " + expected);
        }

        static void Near(Plane expected, Plane actual, string what)
        {
            Near(expected.normal.x, actual.normal.x, what + ", normal x");
            Near(expected.normal.y, actual.normal.y, what + ", normal y");
            Near(expected.normal.z, actual.normal.z, what + ", normal z");
            Near(expected.distance, actual.distance, what + ", distance");
        }

        [Test]
        public static void PlanesOfTheIdentityAreTheClipCubesInwardFaces()
        {
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.identity);
            Assert.AreEqual(6, planes.Length);
            Vector3[] normals = { Vector3.right, Vector3.left, Vector3.up, Vector3.down, Vector3.forward, Vector3.back };
            string[] names = { "left", "right", "bottom", "top", "near", "far" };
            for (int i = 0; i < 6; i++)
            {
                Plane expected = new Plane();
                expected.normal = normals[i];
                expected.distance = 1f;
                Near(expected, planes[i], names[i]);
            }

            Camera camera = (Camera)new GameObject("Planes").AddComponent(typeof(Camera));
            camera.transform.position = new Vector3(1f, 2f, -10f);
            Plane[] ofCamera = GeometryUtility.CalculateFrustumPlanes(camera);
            Plane[] ofMatrix = GeometryUtility.CalculateFrustumPlanes(camera.projectionMatrix * camera.worldToCameraMatrix);
            for (int i = 0; i < 6; i++)
                Near(ofMatrix[i], ofCamera[i], "the camera's " + names[i]);
            OrrexEngine.Object.DestroyImmediate(camera.gameObject);
        }

        [Test]
        public static void ExtractingNeedsSixPlanes()
        {
            Type utility = typeof(GeometryUtility);
            System.Reflection.MethodInfo extract = utility.GetMethod("Internal_ExtractPlanes",
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
            Plane[] five = new Plane[5];
            System.Reflection.TargetInvocationException raised = Assert.Throws<System.Reflection.TargetInvocationException>(
                () => extract.Invoke(null, new object[] { five, Matrix4x4.identity }));
            Assert.AreEqual(typeof(ArgumentException), raised.InnerException.GetType());
            Assert.AreEqual("Planes array must have at least 6 elements", raised.InnerException.Message);
            Assert.AreEqual(0f, five[0].distance, "nothing written");
            raised = Assert.Throws<System.Reflection.TargetInvocationException>(
                () => extract.Invoke(null, new object[] { null, Matrix4x4.identity }));
            Assert.AreEqual(typeof(NullReferenceException), raised.InnerException.GetType());
            Plane[] seven = new Plane[7];
            extract.Invoke(null, new object[] { seven, Matrix4x4.identity });
            Near(1f, seven[5].distance, "six written");
            Assert.AreEqual(0f, seven[6].distance, "the seventh left alone");
        }

        [Test]
        public static void BoxesAreOutsideOnlyWhollyBehindAPlane()
        {
            Plane[] cube = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.identity);
            Plane[] many = new Plane[33];
            for (int i = 0; i < 32; i++)
                many[i] = new Plane(Vector3.up, 10f);
            many[32] = new Plane(Vector3.right, -5f);
            object[,] cases = {
                { new Plane[0], new Bounds(new Vector3(100f, 0f, 0f), Vector3.one), true, "no planes" },
                { cube, new Bounds(Vector3.zero, Vector3.one), true, "inside" },
                { cube, new Bounds(new Vector3(3f, 0f, 0f), Vector3.one), false, "beyond the right plane" },
                { cube, new Bounds(new Vector3(2f, 0f, 0f), new Vector3(2f, 2f, 2f)), true, "touching from outside" },
                { cube, new Bounds(new Vector3(1.5f, 0f, 0f), Vector3.one * 2f), true, "straddling" },
                { many, new Bounds(Vector3.zero, Vector3.one), false, "outside only the 33rd plane" },
                { many, new Bounds(new Vector3(10f, 0f, 0f), Vector3.one), true, "inside all 33" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 2], GeometryUtility.TestPlanesAABB((Plane[])cases[i, 0], (Bounds)cases[i, 1]),
                    (string)cases[i, 3]);
        }
    }
}
