using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // The argument records Graphics fills on the stack and hands over by
    // reference; the engine reads them as they lie in memory.
    [StructLayout(LayoutKind.Sequential)]
    internal struct DrawMeshPoseArguments
    {
        public MaterialPropertyBlock properties;
        public Material material;
        public Mesh mesh;
        public Camera camera;
        public int layer;
        public int submeshIndex;
        public Quaternion rotation;
        public Vector3 position;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct DrawMeshMatrixArguments
    {
        public MaterialPropertyBlock properties;
        public Material material;
        public Mesh mesh;
        public Camera camera;
        public int layer;
        public int submeshIndex;
        public Matrix4x4 matrix;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct DrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }
}
