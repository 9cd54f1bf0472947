using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A mesh of one batch as InternalCombineVertices reads it.
    [StructLayout(LayoutKind.Sequential)]
    internal struct MeshInstance
    {
        public Mesh mesh;
        public Renderer renderer;
        // The object's local-to-world matrix in the root's space.
        public Matrix4x4 transform;
        public Vector4 lightmapTilingOffset;
    }

    // A submesh of one batch as InternalCombineIndices reads it.
    [StructLayout(LayoutKind.Sequential)]
    internal struct SubMeshInstance
    {
        public Mesh mesh;
        // The mesh's first vertex in the combined mesh.
        public int vertexOffset;
        public GameObject gameObject;
        public int subMeshIndex;
        // The winding is turned: an odd number of the scale's axes are negative.
        public bool mirrored;
    }
}
