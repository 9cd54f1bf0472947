using OrrexEngine;

// Mesh vertices read and written from scripts, a frame's worth of dynamic
// meshes, and static batching over a field of quads; the native side of each
// comparison is in MeshBindingsBench.cpp.
namespace OrrexBench
{
    public static class MeshLoops
    {
        public const int VertexCount = 10000;
        public const int FrameMeshes = 100;
        public const int BatchedQuads = 1000;

        static Mesh mesh;
        static Vector3[] positions;
        static Mesh[] frameMeshes;
        static GameObject batchRoot;
        static Mesh quad;
        static Material material;

        public static void Setup()
        {
            positions = new Vector3[VertexCount];
            for (int i = 0; i < VertexCount; i++)
                positions[i] = new Vector3(i, i * 0.5f, -i);
            mesh = new Mesh();
            mesh.vertices = positions;
            frameMeshes = new Mesh[FrameMeshes];
            for (int i = 0; i < FrameMeshes; i++)
            {
                frameMeshes[i] = new Mesh();
                frameMeshes[i].vertices = positions;
            }
            quad = new Mesh();
            quad.vertices = new Vector3[] {
                new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(-1f, 1f, 0f), new Vector3(1f, 1f, 0f),
            };
            quad.triangles = new int[] { 0, 2, 1, 1, 2, 3 };
            material = new Material("Shader \"Bench/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
        }

        public static Mesh FrameMesh(int index)
        {
            return frameMeshes[index];
        }

        // What a read cannot avoid: the new array it returns.
        public static int NewVertexArrays(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
                length += new Vector3[VertexCount].Length;
            return length;
        }

        public static int ReadVertices(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
                length += mesh.vertices.Length;
            return length;
        }

        public static void WriteVertices(int count)
        {
            for (int i = 0; i < count; i++)
                mesh.vertices = positions;
        }

        public static void DynamicFrames(int count)
        {
            for (int frame = 0; frame < count; frame++)
                foreach (Mesh dynamic in frameMeshes)
                {
                    dynamic.vertices = positions;
                    dynamic.RecalculateBounds();
                }
        }

        // A root holding BatchedQuads quads of one mesh and material in a row.
        public static void MakeQuads()
        {
            batchRoot = new GameObject("BenchBatchRoot");
            for (int i = 0; i < BatchedQuads; i++)
            {
                GameObject holder = new GameObject("BenchQuad", typeof(MeshFilter));
                holder.AddComponent("MeshRenderer");
                holder.transform.parent = batchRoot.transform;
                holder.transform.position = new Vector3(i * 3f, 0f, 0f);
                holder.GetComponent<MeshFilter>().sharedMesh = quad;
                holder.renderer.sharedMaterial = material;
            }
        }

        public static void CombineQuads()
        {
            StaticBatchingUtility.Combine(batchRoot);
        }

        // The combined mesh goes too, so runs do not pile meshes up.
        public static void DestroyQuads()
        {
            Transform first = batchRoot.transform.childCount > 0 ? batchRoot.transform.GetChild(0) : null;
            Mesh combined = first != null ? first.GetComponent<MeshFilter>().sharedMesh : null;
            Object.DestroyImmediate(batchRoot);
            if (combined != null && combined != quad)
                Object.DestroyImmediate(combined);
        }
    }
}
