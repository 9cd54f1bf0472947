using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The engine's game clock, as the time manager keeps it for the frame.
    public sealed class Time
    {
        // Seconds the current frame advanced the clock (the fixed timestep
        // inside FixedUpdate).
        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
