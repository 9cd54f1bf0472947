using System.Runtime.CompilerServices;
using OrrexEngine;

// Internal calls for the binding generator's test: value types cross by
// address, arrays of plain values as their elements and count.
namespace OrrexGeneratorFixtures
{
    public static class Mirrored
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector3 Rotate(ref Quaternion rotation, ref Vector3 point, out float angle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Compose(ref Bounds bounds, out Color32 colour, int count);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Fill(float[] samples, int channel);
    }
}
