using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Vertices with their channels, submeshes of triangle lists or strips,
    // the skin and the bounds. The channel arrays, triangles, counts and
    // bounds are properties from the manifest: every read returns a new array,
    // and a setter hands the whole array to the engine.
    public partial class Mesh : Object
    {
        // An empty mesh.
        public Mesh()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(Mesh mono);

        // Drops vertices, triangles and the skin; the channels stay declared
        // when keepVertexLayout is set.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear(bool keepVertexLayout);

        public void Clear()
        {
            Clear(true);
        }

        // The second texture coordinates under a second name.
        public Vector2[] uv2Alias
        {
            get { return uv2; }
            set { uv2 = value; }
        }

        // Turns triangle lists into strips where it can.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Optimize();

        // The submesh as a triangle list (a strip converted).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetTriangles(int submesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTriangles(int[] triangles, int submesh);

        // The submesh's strip; empty for a triangle list.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetTriangleStrip(int submesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTriangleStrip(int[] triangles, int submesh);

        // As SetTriangles, but colliders keep using the collision data cooked
        // from the old triangles.
        public void SetTrianglesDontRebuildCollisionTriangles(int[] triangles, int submesh)
        {
            SetTrianglesDontRebuildCollisionTriangles(triangles, false, submesh);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTrianglesDontRebuildCollisionTriangles(int[] triangles, bool strip, int submesh);

        // This mesh becomes the chosen submeshes of the records' meshes: one
        // submesh when merging, else one per record; the records' matrices
        // move them when useMatrices is set. Records without a mesh are left
        // out.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes, bool useMatrices);

        public void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes)
        {
            CombineMeshes(combine, mergeSubMeshes, true);
        }

        public void CombineMeshes(CombineInstance[] combine)
        {
            CombineMeshes(combine, true, true);
        }
    }
}
