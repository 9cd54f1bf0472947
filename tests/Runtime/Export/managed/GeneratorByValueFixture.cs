using System.Runtime.CompilerServices;
using OrrexEngine;

// Structs passed by value: the generator refuses them, except a struct of
// one 32-bit integer whose mirror line allows it (Pair is too wide for that).
namespace OrrexGeneratorFixtures
{
    public static class ByValue
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Contains(ref Bounds bounds, Vector3 point);
    }

    public struct Handle
    {
        public int index;
    }

    public struct Pair
    {
        public int first;
        public int second;
    }

    public static class Handles
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Handle Next(Handle handle);
    }
}
