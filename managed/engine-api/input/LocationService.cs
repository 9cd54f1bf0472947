using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    public enum LocationServiceStatus
    {
        Stopped = 0,
        Initializing = 1,
        Running = 2,
        Failed = 3,
    }

    // The device's position; Input.location is the one a script reads.
    public sealed partial class LocationService
    {
        // Metres.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);

        public void Start(float desiredAccuracyInMeters)
        {
            Start(desiredAccuracyInMeters, 10f);
        }

        public void Start()
        {
            Start(10f, 10f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();
    }
}
