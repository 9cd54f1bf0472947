using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The sound system's output: speaker mode, rate and DSP buffer. Changing
    // the rate or the buffer restarts the sound system, which stops every
    // sound playing.
    public sealed partial class AudioSettings
    {
        public AudioSettings()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDSPBufferSize(out int bufferLength, out int numBuffers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDSPBufferSize(int bufferLength, int numBuffers);
    }
}
