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
    public sealed class LocationService
    {
        public extern bool isEnabledByUser
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern LocationServiceStatus status
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Read while the service is not running, it warns and still answers
        // the last fix (zeros before the first).
        public extern LocationInfo lastData
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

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
