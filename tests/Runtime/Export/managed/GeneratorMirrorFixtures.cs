using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using OrrexEngine;

// Internal calls for the binding generator's test: value types cross by
// address, arrays of plain values as their elements and count, objects come
// back through their wrappers, a managed pointer object is the instance of
// a static call.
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Place(Vector3[] points, Tagged[] tags);
    }

    // A struct holding a reference: its arrays cross as the runtime hands them over.
    public struct Tagged
    {
        public Material material;
        public int tag;
    }

    // An object result of a class the target's own header only declares.
    public static class Objects
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material FirstMaterial(Renderer self);
    }

    [StructLayout(LayoutKind.Sequential)]
    public class Counter
    {
#pragma warning disable 169, 649
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int INTERNAL_CALL_Add(Counter self, int amount);
    }
}
