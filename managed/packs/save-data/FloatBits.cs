using System.Runtime.InteropServices;

namespace OrrexSaveData
{
    // A float's bits as an int32, so floats go to and from the file
    // little-endian like the integers, without allocating.
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)] internal float value;
        [FieldOffset(0)] internal int bits;
    }
}
