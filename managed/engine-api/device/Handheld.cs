using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Vibration, full-screen movies and the display depth of a handheld
    // device. Control modes 0 to 3: full controls, volume only, none and a
    // touch cancels, none. Scaling modes 0 to 3: none, aspect fit, aspect
    // fill, fill.
    public sealed partial class Handheld
    {
        public Handheld()
        {
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor, int controlMode)
        {
            return PlayFullScreenMovie(path, bgColor, controlMode, 1);
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor)
        {
            return PlayFullScreenMovie(path, bgColor, 0, 1);
        }

        public static bool PlayFullScreenMovie(string path)
        {
            return PlayFullScreenMovie(path, Color.black, 0, 1);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();

        // Only kept: the display buffer is chosen when the view is made.
        public static extern bool use32BitDisplayBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
