using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The display: its size, modes, orientation, cursor and sleep settings.
    // Resolution and full-screen changes take effect at the end of the frame.
    public sealed partial class Screen
    {
        public Screen()
        {
        }

        public static Resolution[] legacyResolutions
        {
            get { return resolutions; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);

        public static void SetResolution(int width, int height, bool fullscreen)
        {
            SetResolution(width, height, fullscreen, 0);
        }
    }
}
