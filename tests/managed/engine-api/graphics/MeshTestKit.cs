using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGraphicsTests
{
    // Meshes the mesh tests build from script, and their comparisons.
    public static class MeshTestKit
    {
        // A 2 x 2 quad centred on the origin in the XY plane, wound to face
        // -z, where the cameras look from.
        public static readonly Vector3[] QuadPositions = {
            new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(-1f, 1f, 0f), new Vector3(1f, 1f, 0f),
        };
        public static readonly int[] QuadTriangles = { 0, 2, 1, 1, 2, 3 };

        public static Mesh Quad(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = QuadPositions;
            mesh.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            mesh.triangles = QuadTriangles;
            return mesh;
        }

        // count positions along x, with one triangle over the first three.
        public static Mesh Strip(int count)
        {
            Vector3[] positions = new Vector3[count];
            for (int i = 0; i < count; i++)
                positions[i] = new Vector3(i, i % 2, 0f);
            Mesh mesh = new Mesh();
            mesh.vertices = positions;
            mesh.triangles = new int[] { 0, 1, 2 };
            return mesh;
        }

        public static string Show(int[] values)
        {
            string[] texts = new string[values.Length];
            for (int i = 0; i < values.Length; i++)
                texts[i] = values[i].ToString();
            return "[" + String.Join(", ", texts) + "]";
        }

        public static void Same(int[] expected, int[] actual, string what)
        {
            Assert.AreEqual(Show(expected), Show(actual), what);
        }

        public static void Same<T>(T[] expected, T[] actual, string what)
        {
            Assert.AreEqual(expected.Length, actual.Length, what + ": length");
            for (int i = 0; i < expected.Length; i++)
                Assert.AreEqual(expected[i], actual[i], what + " [" + i + "]");
        }

        public static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue((expected - actual).magnitude < 1e-4f, what + ": expected " + expected.ToString("F4") + " but was " + actual.ToString("F4"));
        }
    }
}
