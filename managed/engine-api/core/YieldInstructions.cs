using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // Yielded from a coroutine: continue after the given seconds of game time.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds
    {
        // Read by the engine by name.
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    // Yielded from a coroutine: continue after the next fixed step.
    public sealed class WaitForFixedUpdate
    {
    }

    // Yielded from a coroutine: continue at the end of the frame, after rendering.
    public sealed class WaitForEndOfFrame
    {
    }
}
