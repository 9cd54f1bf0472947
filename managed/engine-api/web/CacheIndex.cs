using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One cache folder of the download cache, as Caching.index lists it.
    [StructLayout(LayoutKind.Sequential)]
    public struct CacheIndex
    {
        public string name;
        // The low 32 bits of the bytes it holds.
        public int bytesUsed;
        // Seconds since 1970 at which it expires.
        public int expires;
    }
}
