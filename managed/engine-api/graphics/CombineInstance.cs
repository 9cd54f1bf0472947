using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One piece of Mesh.CombineMeshes: a submesh of a mesh and the matrix it
    // is moved by. Arrays of it are read by the engine as they lie in memory.
    [StructLayout(LayoutKind.Sequential)]
    public struct CombineInstance
    {
        private Mesh m_Mesh;
        private int m_SubMeshIndex;
        private Matrix4x4 m_Transform;

        public Mesh mesh { get { return m_Mesh; } set { m_Mesh = value; } }
        public int subMeshIndex { get { return m_SubMeshIndex; } set { m_SubMeshIndex = value; } }
        public Matrix4x4 transform { get { return m_Transform; } set { m_Transform = value; } }
    }
}
