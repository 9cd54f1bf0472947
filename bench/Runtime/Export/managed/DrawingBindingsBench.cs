using System.Runtime.CompilerServices;
using OrrexEngine;

// Immediate-mode vertices, queued meshes and box-against-planes tests from
// scripts; the native side of each comparison is in DrawingBindingsBench.cpp.
namespace OrrexBench
{
    public static class DrawingLoops
    {
        static Mesh quad;
        static Material material;
        static Camera camera;
        static Plane[] planes;
        static Bounds box = new Bounds(new Vector3(0.25f, 0.5f, 0f), new Vector3(0.5f, 0.5f, 0.5f));

        // Registered by the benchmark: does nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyThreeFloats(float x, float y, float z);

        public static Camera Setup()
        {
            quad = new Mesh();
            quad.vertices = new Vector3[] {
                new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(-1f, 1f, 0f), new Vector3(1f, 1f, 0f),
            };
            quad.triangles = new int[] { 0, 2, 1, 1, 2, 3 };
            material = new Material("Shader \"Bench/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
            camera = (Camera)new GameObject("Bench camera").AddComponent(typeof(Camera));
            planes = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.identity);
            return camera;
        }

        public static Mesh Quad()
        {
            return quad;
        }

        public static Material QuadMaterial()
        {
            return material;
        }

        // As many internal calls as the vertex loop makes, doing nothing.
        public static int EmptyCalls(int count)
        {
            for (int i = 0; i < count; i++)
            {
                EmptyThreeFloats(i, 1f, 2f);
                EmptyThreeFloats(1f, 0.5f, 0f);
            }
            return count;
        }

        public static int Vertices(int count)
        {
            Color yellow = new Color(1f, 1f, 0f, 1f);
            GL.Begin(GL.TRIANGLES);
            for (int i = 0; i < count; i++)
            {
                GL.Color(yellow);
                GL.Vertex3(i, 1f, 2f);
            }
            GL.End();
            return count;
        }

        public static int DrawMeshes(int count)
        {
            Vector3 position = new Vector3(0f, 1f, 2f);
            Quaternion rotation = Quaternion.identity;
            for (int i = 0; i < count; i++)
                Graphics.DrawMesh(quad, position, rotation, material, 0, camera);
            return count;
        }

        public static int BoxTests(int count)
        {
            int inside = 0;
            for (int i = 0; i < count; i++)
                if (GeometryUtility.TestPlanesAABB(planes, box))
                    inside++;
            return inside;
        }
    }
}
