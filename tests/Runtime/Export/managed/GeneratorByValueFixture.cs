using System.Runtime.CompilerServices;
using OrrexEngine;

// An internal call that takes a struct by value, which the generator refuses.
namespace OrrexGeneratorFixtures
{
    public static class ByValue
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Contains(ref Bounds bounds, Vector3 point);
    }
}
