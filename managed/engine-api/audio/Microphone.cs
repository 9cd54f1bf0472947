using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Recording devices by name; a name no device has stands for the first.
    public sealed partial class Microphone
    {
        public Microphone()
        {
        }

        // A clip "Microphone" the device records into, lengthSec seconds at
        // frequency Hz; null when recording cannot start.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip Start(string deviceName, bool loop, int lengthSec, int frequency);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End(string deviceName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsRecording(string deviceName);

        // The sample the device writes next.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPosition(string deviceName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDeviceCaps(string deviceName, out int minFreq, out int maxFreq);
    }
}
