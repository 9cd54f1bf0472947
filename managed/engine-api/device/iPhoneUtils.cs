using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The older face of Handheld's vibration and movies (the same modes).
    public sealed partial class iPhoneUtils
    {
        public static void PlayMovie(string path, Color bgColor, int controlMode)
        {
            PlayMovie(path, bgColor, controlMode, 1);
        }

        public static void PlayMovie(string path, Color bgColor)
        {
            PlayMovie(path, bgColor, 0, 1);
        }

        public static void PlayMovieURL(string url, Color bgColor, int controlMode)
        {
            PlayMovieURL(url, bgColor, controlMode, 1);
        }

        public static void PlayMovieURL(string url, Color bgColor)
        {
            PlayMovieURL(url, bgColor, 0, 1);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();
    }
}
