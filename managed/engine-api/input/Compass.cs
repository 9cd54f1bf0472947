using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The device's compass; Input.compass is the one a script reads.
    public sealed class Compass
    {
        // Degrees from the screen's top, 0 to 360.
        public extern float magneticHeading
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern float trueHeading
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The magnetometer's raw values.
        public extern Vector3 rawVector
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Seconds since 1970-01-01 of the last heading.
        public extern double timestamp
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // True once a heading has arrived after it was switched on.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
