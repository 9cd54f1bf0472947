using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // What the device and its graphics hardware are and can do.
    public sealed partial class SystemInfo
    {
        public SystemInfo()
        {
        }

        // False for a format this device does not know.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsRenderTextureFormat(int format);
    }
}
