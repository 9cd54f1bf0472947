using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // How far one vertex of a skinned cloth may move from its skinned place,
    // and the sphere that keeps it out of the body.
    [StructLayout(LayoutKind.Sequential)]
    public struct ClothSkinningCoefficient
    {
        public float maxDistance;
        public float maxDistanceBias;
        public float collisionSphereRadius;
        public float collisionSphereDistance;
    }
}
